// Code page 437: the glyph of every code as Unicode, and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

char32_t Cp437ToUnicode(std::uint8_t code);
// -1 when the character has no code in code page 437.
int UnicodeToCp437(char32_t character);
std::string Utf8FromUnicode(char32_t character);
std::string Cp437ToUtf8(std::string_view codes);
// Decodes UTF-8 text into code page 437 codes, dropping characters that have none.
std::string Utf8ToCp437(std::string_view utf8);
