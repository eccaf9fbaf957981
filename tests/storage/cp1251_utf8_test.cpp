#include "storage/cp1251_utf8.h"

#include <gtest/gtest.h>

#include "storage/text_encodings.h"
#include "storage/utf8_fast_paths.h"
#include "tests/support/cp1251.h"

using namespace zerkalon;

TEST(Cp1251Utf8, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = Cp1251ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    std::string back;
    EXPECT_TRUE(Utf8ToCp1251Exact(utf8, back));
    EXPECT_EQ(back, all);
}

TEST(Cp1251Utf8, MapsTheCodePageCharacters) {
    struct Case {
        std::string cp1251, utf8;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {test::W("Привет, Ёжик ё"), "Привет, Ёжик ё"},
        {"\x80\x90\xA5\xB4\xB2\xB3\xAA\xBA\xAF\xBF\xA1\xA2", "ЂђҐґІіЄєЇїЎў"},
        {"\x88\xB9\x85\x96\x97\xAB\xBB\x99", "€№…–—«»™"},
        {"\x98", "\xC2\x98"},  // unassigned byte: U+0098
        {"\xA0\xAD", "\xC2\xA0\xC2\xAD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1251ToUtf8(c.cp1251), c.utf8);
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
    }
}

TEST(Cp1251Utf8, UnmappableAndMalformedInputBecomesQuestionMarks) {
    struct Case {
        std::string utf8, cp1251;
    };
    const Case cases[] = {
        {"日本", "??"},
        {"a\xFF"
         "b",
         "a?b"},                      // not UTF-8 at all
        {"\xD0", "?"},                // cut short
        {"\xC0\xAF", "??"},           // overlong "/"
        {"\xED\xA0\x80", "???"},      // surrogate
        {"\xF0\x9F\x98\x80x", "?x"},  // emoji, then ASCII
        {"\xE2\x82\xAC", "\x88"},     // euro sign
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
        std::string out;
        EXPECT_EQ(Utf8ToCp1251Exact(c.utf8, out), c.cp1251.find('?') == std::string::npos) << c.utf8;
    }
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
    EXPECT_TRUE(IsValidUtf8("日本"));
}

// The counting takes sixteen bytes at a time and sums its counters every
// 255 blocks: texts of every length around those steps.
TEST(Cp1251Utf8, CharacterCountOfLongTexts) {
    std::string text;
    for (int i = 0; text.size() < 9000; ++i) text += i % 3 ? "ё" : (i % 5 ? "a" : "日");
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 4079u, 4080u, 4081u, 4096u, 8161u, 9000u}) {
        const std::string_view piece = std::string_view(text).substr(0, length);
        std::size_t expected = 0;
        for (char c : piece) expected += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_EQ(utf8fast::CountCharacters(piece), expected) << length;
    }
}

// The vector block path and the portable path give the same bytes and the
// same exactness on texts that mix every character of the code page with
// characters it lacks and ill-formed bytes, each at every place in a block.
TEST(Cp1251Utf8, BlockPathAgreesWithThePortablePath) {
    std::string every;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) every += static_cast<char>((b * 97 + round * 31) & 0xFF);
    const std::string prose = "Ёжик «Съешь же ещё» — №5, €10™… ґ Ї ў Ѕ ";
    const std::string strangers[] = {
        "",
        "日",                // a three-byte character the code page lacks
        "\xD3\x80",          // a two-byte one
        "\xC2\xA1",          // one beside the Latin-1 signs it has
        "\xD1\xA0",          // one after the Cyrillic letters it has
        "\xF0\x9F\x98\x80",  // four bytes
        "\xD0",              // a lead cut short
        "\x80",              // a stray trail
        "\xC1\xBF",          // overlong
        "\xE2\x80",          // a three-byte lead cut short
        "\xE2\x80\x9F",      // U+201F, missing between the quotes the code page has
    };
    const auto convert = [](const std::string& utf8, bool plain) {
        utf8fast::ForcePlainPaths(plain);
        std::string exact;
        const bool isExact = Utf8ToCp1251Exact(utf8, exact);
        std::string all = Utf8ToCp1251(utf8) + "|" + (isExact ? exact : "-") + "|" + Utf8ToWorkingText(utf8);
        utf8fast::ForcePlainPaths(false);
        return all;
    };
    for (const std::string& stranger : strangers) {
        for (std::size_t at = 0; at < 40; ++at) {
            const std::string base = Cp1251ToUtf8(every) + prose + prose;
            const std::string text = base.substr(0, at) + stranger + base.substr(at);
            EXPECT_EQ(convert(text, false), convert(text, true)) << "at " << at << " " << stranger;
        }
    }
    std::string back;
    EXPECT_TRUE(Utf8ToCp1251Exact(Cp1251ToUtf8(every), back));
    EXPECT_EQ(back, every);
}

// The two agreement tests above compare something only if the block paths
// really run where the processor has SSSE3, and really step aside when
// plain paths are forced.
TEST(Cp1251Utf8, BlockPathsRunWhereTheProcessorHasThemAndStepAsideWhenForced) {
    const std::string cp1251(64, '\xE0');  // "а" 64 times
    const std::string utf8 = Cp1251ToUtf8(cp1251);
    std::string out(256, '\0');
    const bool vector = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    for (const bool plain : {false, true}) {
        utf8fast::ForcePlainPaths(plain);
        const auto toCp1251 = utf8fast::Cp1251Blocks(utf8.data(), utf8.size(), out.data(), out.size());
        const auto toUtf8 = utf8fast::Cp1251LetterBlocks(cp1251.data(), cp1251.size(), out.data(), out.size());
        utf8fast::ForcePlainPaths(false);
        EXPECT_EQ(toCp1251.read > 0, vector && !plain) << plain;
        EXPECT_EQ(toUtf8.read > 0, vector && !plain) << plain;
    }
}

// The other way: Windows-1251 (and the other code pages, whose UTF-8 length
// is counted by blocks too) to UTF-8, block paths against portable paths, on
// long texts of letters and ASCII with every other byte put at every place.
TEST(Cp1251Utf8, ToUtf8BlockPathAgreesWithThePortablePath) {
    std::string letters;
    for (int i = 0; letters.size() < 5000; ++i) letters += static_cast<char>(i % 7 ? 0xC0 + i % 64 : ' ');
    const auto convert = [](const std::string& bytes, bool plain) {
        utf8fast::ForcePlainPaths(plain);
        const std::string all = Cp1251ToUtf8(bytes) + "|" + DecodeToUtf8(bytes, Encoding::Koi8R).utf8 + "|" +
                                DecodeToUtf8(bytes, Encoding::Cp866).utf8;
        utf8fast::ForcePlainPaths(false);
        return all;
    };
    for (int b = 1; b < 256; b += 3) {
        for (std::size_t at : {0u, 5u, 8u, 15u, 16u, 17u, 31u, 4095u}) {
            std::string text = letters;
            text[at] = static_cast<char>(b);
            EXPECT_EQ(convert(text, false), convert(text, true)) << b << " at " << at;
        }
    }
    std::string every;
    for (int round = 0; round < 20; ++round)
        for (int b = 0; b < 256; ++b) every += static_cast<char>((b * 97 + round * 31) & 0xFF);
    EXPECT_EQ(convert(every, false), convert(every, true));
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(letters)), letters);
}
