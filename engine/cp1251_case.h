// Letter case in the Windows-1251 code page.
//
// The case pairs are Latin a-z/A-Z, Cyrillic а-я/А-Я (0xE0-0xFF / 0xC0-0xDF),
// ё/Ё (0xB8/0xA8) and the other Cyrillic letters of the code page:
// ђ/Ђ 0x90/0x80, ѓ/Ѓ 0x83/0x81, љ/Љ 0x9A/0x8A, њ/Њ 0x9C/0x8C, ќ/Ќ 0x9D/0x8D,
// ћ/Ћ 0x9E/0x8E, џ/Џ 0x9F/0x8F, ў/Ў 0xA2/0xA1, ј/Ј 0xBC/0xA3, ґ/Ґ 0xB4/0xA5,
// є/Є 0xBA/0xAA, ї/Ї 0xBF/0xAF, і/І 0xB3/0xB2, ѕ/Ѕ 0xBE/0xBD.
// Every other byte maps to itself, so a mapped text keeps its length.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zerkalon {

// 256-entry byte maps, built at compile time.
const std::array<std::uint8_t, 256>& UpperTable();
const std::array<std::uint8_t, 256>& LowerTable();

inline char UpperByte(char c) { return static_cast<char>(UpperTable()[static_cast<std::uint8_t>(c)]); }
inline char LowerByte(char c) { return static_cast<char>(LowerTable()[static_cast<std::uint8_t>(c)]); }

// True for the bytes that are letters of either case (Latin or Cyrillic).
bool IsLetterByte(char c);

std::string UpperCaseText(std::string_view text);
std::string LowerCaseText(std::string_view text);
// In-place variants for large texts: no copy.
void UpperCaseInPlace(std::string& text);
void LowerCaseInPlace(std::string& text);

}  // namespace zerkalon
