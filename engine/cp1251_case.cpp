/*
 * Maps Windows-1251 bytes between cases through lookup tables computed at compile time. MakeTables
 * starts from the identity and then enters each lower/upper pair in both directions, and the text
 * functions replace bytes one at a time through those tables. The copying variants run the
 * in-place ones on their own string.
 */
#include "engine/cp1251_case.h"

namespace zerkalon {
namespace {

struct CasePair {
    std::uint8_t lower, upper;
};

constexpr CasePair kExtraPairs[] = {
    {0xB8, 0xA8}, {0x90, 0x80}, {0x83, 0x81}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F},
    {0xA2, 0xA1}, {0xBC, 0xA3}, {0xB4, 0xA5}, {0xBA, 0xAA}, {0xBF, 0xAF}, {0xB3, 0xB2}, {0xBE, 0xBD},
};

struct Tables {
    std::array<std::uint8_t, 256> upper{}, lower{};
    std::array<bool, 256> letter{};
};

constexpr Tables MakeTables() {
    Tables t;
    for (int b = 0; b < 256; ++b) {
        // Bytes that no pair touches keep this identity value, so digits and punctuation pass
        // through unchanged.
        t.upper[b] = t.lower[b] = static_cast<std::uint8_t>(b);
    }
    auto pair = [&t](int lo, int up) {
        t.upper[lo] = static_cast<std::uint8_t>(up);
        t.lower[up] = static_cast<std::uint8_t>(lo);
        t.letter[lo] = t.letter[up] = true;
    };
    for (int i = 0; i < 26; ++i) pair('a' + i, 'A' + i);
    // The two ranges lie 0x20 apart: i = 5 pairs 0xE5 with 0xC5.
    for (int i = 0; i < 32; ++i) pair(0xE0 + i, 0xC0 + i);
    for (const CasePair& p : kExtraPairs) pair(p.lower, p.upper);
    return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

const std::array<std::uint8_t, 256>& UpperTable() { return kTables.upper; }
const std::array<std::uint8_t, 256>& LowerTable() { return kTables.lower; }
// The cast matters where char is signed: byte 0xE0 would otherwise be a negative index.
bool IsLetterByte(char c) { return kTables.letter[static_cast<std::uint8_t>(c)]; }

void UpperCaseInPlace(std::string& text) {
    for (char& c : text) c = UpperByte(c);
}
void LowerCaseInPlace(std::string& text) {
    for (char& c : text) c = LowerByte(c);
}
std::string UpperCaseText(std::string_view text) {
    std::string s(text);
    UpperCaseInPlace(s);
    return s;
}
std::string LowerCaseText(std::string_view text) {
    std::string s(text);
    LowerCaseInPlace(s);
    return s;
}

}  // namespace zerkalon
