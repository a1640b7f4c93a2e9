#include "lists/Pinyin.h"

namespace {
#include "PinyinTable.inc"

constexpr unsigned kTrailsPerLead = 190;  // 0x40..0xFE without 0x7F
}  // namespace

std::size_t AppendPinyinReadings(unsigned char lead, unsigned char trail, std::vector<std::string_view>& readings) {
    if (!IsGbkLeadByte(lead) || trail < 0x40 || trail > 0xFE || trail == 0x7F) return 0;
    const unsigned slot = (lead - 0x81u) * kTrailsPerLead + trail - (trail > 0x7F ? 0x41u : 0x40u);
    const unsigned set = kPinyinSlots[slot];
    if (set == 0) return 0;
    for (unsigned i = kPinyinSetStart[set - 1]; i < kPinyinSetStart[set]; ++i)
        readings.push_back(kPinyinSyllables[kPinyinSetSyllables[i]]);
    return kPinyinSetStart[set] - kPinyinSetStart[set - 1];
}
