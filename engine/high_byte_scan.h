// Scans for a byte with the high bit set that a predicate accepts (a
// Cyrillic letter in Windows-1251, a lead byte of one in UTF-8), eight bytes
// at a time: a block of ASCII, most of many texts, is passed over at once.
//
//   const bool cyrillic = AnyHighByte(text, [](char c) { return IsCyrillicLetter(c); });
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace zerkalon {

// Whether some byte of `text` satisfies `accepts`, which must accept no
// byte below 0x80.
template <typename Accepts>
bool AnyHighByte(std::string_view text, Accepts&& accepts) {
    const char* t = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t block;
        std::memcpy(&block, t + i, 8);
        if ((block & 0x8080808080808080ULL) == 0) continue;
        for (std::size_t k = i; k < i + 8; ++k)
            if (accepts(t[k])) return true;
    }
    for (; i < n; ++i)
        if (accepts(t[i])) return true;
    return false;
}

}  // namespace zerkalon
