// Test helper: write test texts in UTF-8 and turn them into the program's
// Windows-1251 bytes (Cyrillic of the code page, ASCII unchanged).
#pragma once

#include <string>
#include <string_view>

namespace test {

// Walks the text once and appends one output byte per character, treating everything outside ASCII
// as a two-byte UTF-8 sequence. The input must therefore be complete, valid UTF-8 with no
// character longer than two bytes.
inline std::string W(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The Cyrillic letter "а" is D0 B0: (0x10 << 6) | 0x30 gives 0x430, and the contiguous
        // range below turns that into 0xC0 + 0x20 = 0xE0.
        unsigned cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
        i += 2;
        int b = -1;
        if (cp >= 0x410 && cp <= 0x44F)
            b = 0xC0 + static_cast<int>(cp - 0x410);
        else if (cp == 0x401)
            b = 0xA8;
        else if (cp == 0x451)
            b = 0xB8;
        else {
            static const struct {
                unsigned cp;
                int b;
            } extra[] = {{0x452, 0x90}, {0x402, 0x80}, {0x453, 0x83}, {0x403, 0x81}, {0x459, 0x9A}, {0x409, 0x8A},
                         {0x45A, 0x9C}, {0x40A, 0x8C}, {0x45C, 0x9D}, {0x40C, 0x8D}, {0x45B, 0x9E}, {0x40B, 0x8E},
                         {0x45F, 0x9F}, {0x40F, 0x8F}, {0x45E, 0xA2}, {0x40E, 0xA1}, {0x458, 0xBC}, {0x408, 0xA3},
                         {0x491, 0xB4}, {0x490, 0xA5}, {0x454, 0xBA}, {0x404, 0xAA}, {0x457, 0xBF}, {0x407, 0xAF},
                         {0x456, 0xB3}, {0x406, 0xB2}, {0x455, 0xBE}, {0x405, 0xBD}};
            for (auto e : extra)
                if (e.cp == cp) b = e.b;
        }
        // A character found in no range or table leaves b at -1 and becomes '?'.
        out += static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

}  // namespace test
