// The block-wise delimiter scan finds exactly the delimiters a byte-by-byte
// test finds, at every place in a block, and stops where it is told.
#include "engine/delimiter_scan.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/word_breaks.h"

using namespace zerkalon;

TEST(DelimiterScan, FindsEveryDelimiterOfEveryByteValueAtEveryPlace) {
    // Every byte value at every offset of a 64-byte block, and texts whose
    // length leaves a tail of every size.
    std::string text;
    for (int round = 0; round < 65; ++round)
        for (int b = 0; b < 256; ++b) text += static_cast<char>((b * 7 + round) & 0xFF);
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                               std::size_t{200}, text.size()}) {
        std::vector<std::size_t> expected, found;
        for (std::size_t k = 0; k < length; ++k)
            if (IsSearchDelimiter(text[k])) expected.push_back(k);
        EXPECT_FALSE(ForEachSearchDelimiter(text.data(), length, [&](std::size_t k) {
            found.push_back(k);
            return false;
        }));
        EXPECT_EQ(found, expected) << length;
    }
}

// Each way the scan may take, the portable one too (which a processor with
// SSSE3 never takes otherwise), marks exactly the delimiters of every block.
TEST(DelimiterScan, ThePortableAndTheSsse3MasksEachMarkExactlyTheDelimiters) {
    std::string text;
    for (int round = 0; round < 64; ++round)
        for (int b = 0; b < 256; ++b) text += static_cast<char>((b * 7 + round) & 0xFF);
    std::vector<std::pair<const char*, DelimiterMask64>> ways = {{"portable", PlainSearchDelimiterMask64()}};
#if defined(__x86_64__)
    ASSERT_EQ(Ssse3SearchDelimiterMask64() != nullptr, __builtin_cpu_supports("ssse3") != 0);
#endif
    if (Ssse3SearchDelimiterMask64()) ways.emplace_back("SSSE3", Ssse3SearchDelimiterMask64());
    for (const auto& [name, mask] : ways) {
        ASSERT_NE(mask, nullptr) << name;
        for (std::size_t at = 0; at + 64 <= text.size(); at += 61) {
            std::uint64_t expected = 0;
            for (int k = 0; k < 64; ++k)
                expected |= static_cast<std::uint64_t>(IsSearchDelimiter(text[at + static_cast<std::size_t>(k)])) << k;
            ASSERT_EQ(mask(text.data() + at), expected) << name << " at " << at;
        }
    }
}

TEST(DelimiterScan, StopsAtTheDelimiterThatSaysSo) {
    const std::string text = std::string(70, 'x') + "a b,c" + std::string(70, ' ');
    std::vector<std::size_t> found;
    EXPECT_TRUE(ForEachSearchDelimiter(text.data(), text.size(), [&](std::size_t k) {
        found.push_back(k);
        return found.size() == 2;
    }));
    EXPECT_EQ(found, (std::vector<std::size_t>{71, 73}));
}
