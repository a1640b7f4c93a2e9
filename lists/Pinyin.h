#pragma once
// The pinyin readings of a Chinese character of code page 936 (GBK), from
// the table the build generates: syllables without tones, in lower case,
// ü written v as it is typed ("lv"), the most common reading first.
#include <cstddef>
#include <string_view>
#include <vector>

// Appends the readings of the double-byte character `lead`,`trail` to
// `readings` and returns how many; none for a code that is no Chinese
// character (or one the table has no reading of). The texts are static.
std::size_t AppendPinyinReadings(unsigned char lead, unsigned char trail, std::vector<std::string_view>& readings);

// Whether `lead` begins a double-byte character of code page 936.
constexpr bool IsGbkLeadByte(unsigned char lead) { return lead >= 0x81 && lead <= 0xFE; }
