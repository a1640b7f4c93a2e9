#pragma once
// The stored form of a "文本" shortcut's text (its Execute).
//
// The records and the store hold ANSI text (code page 936), which has no
// emoji and no rare characters. A snippet's Execute therefore holds its text
// as ANSI where the code page can hold a character exactly, and writes every
// other one as "\u{HEX}" (its code point); a backslash that would start such
// a form is itself written "\u{5C}". That form is plain ANSI, so the store,
// backups, exports and a program that does not know the type keep it byte
// for byte, and every other row is stored as it always was.
#include <string>

// The stored form of `utf8` (UTF-8), and the UTF-8 text of a stored form. A
// stored text without the form "\u{HEX}" reads as the ANSI text it is.
std::string SnippetStoredForm(const std::string& utf8);
std::string SnippetText(const std::string& stored);
// UTF-8 to UTF-16 and back, exactly (surrogate pairs included).
std::wstring Utf8ToUtf16(const std::string& utf8);
std::string Utf16ToUtf8(const std::wstring& utf16);
// Whether the stored form of `utf8` fits the store's column
// (kStoredTextLength characters).
bool SnippetFitsStore(const std::string& utf8);
