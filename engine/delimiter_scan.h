// Finding the search run's delimiters in a text many bytes at a time: the
// splitting visits every delimiter of a text (millions on a large one), and
// a byte-by-byte test costs a mispredicted branch at each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zerkalon {

// Bit k is set where p[k] is a search delimiter (IsSearchDelimiter), for the
// 64 bytes at p. With SSSE3 where the processor has it, chosen at run time.
std::uint64_t SearchDelimiterMask64(const char* p);

// The two ways SearchDelimiterMask64 may take, for tests: the portable one,
// and the SSSE3 one (null where the build or the processor has none).
using DelimiterMask64 = std::uint64_t (*)(const char* p);
DelimiterMask64 PlainSearchDelimiterMask64();
DelimiterMask64 Ssse3SearchDelimiterMask64();

// Calls `at(position)` for each search delimiter of text[0, n) in order,
// until it returns true (stop); returns whether it did.
template <typename At>
bool ForEachSearchDelimiter(const char* text, std::size_t n, At&& at);

}  // namespace zerkalon

#include "engine/word_breaks.h"

template <typename At>
bool zerkalon::ForEachSearchDelimiter(const char* text, std::size_t n, At&& at) {
    std::size_t k = 0;
    for (; k + 64 <= n; k += 64)
        for (std::uint64_t m = SearchDelimiterMask64(text + k); m != 0; m &= m - 1)
            if (at(k + static_cast<std::size_t>(__builtin_ctzll(m)))) return true;
    for (; k < n; ++k)
        if (IsSearchDelimiter(text[k]) && at(k)) return true;
    return false;
}
