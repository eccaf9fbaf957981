/*
 * Checks the byte-string helpers against fixed expectations: case mapping, the order of lines,
 * edits by position, and the sentence that reports line and character counts. Cyrillic literals
 * pass through W first, because the helpers work on strings with one byte per letter. The
 * collation tests tie several functions together: lines that compare as 0 must also be equal when
 * folded and share a hash. No state passes from one test to another.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collation.h"
#include "engine/counts_text.h"
#include "engine/cp1251_case.h"
#include "engine/errors.h"
#include "engine/text_ops.h"
#include "tests/support/cp1251.h"

using namespace zerkalon;
using test::W;

TEST(CaseMapping, MapsEveryPairOfTheCodePage) {
    const std::string lower = W("abcxyzабвгдеёжзийклмнопрстуфхцчшщъыьэюяђѓљњќћџўјґєїіѕ");
    const std::string upper = W("ABCXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЂЃЉЊЌЋЏЎЈҐЄЇІЅ");
    EXPECT_EQ(UpperCaseText(lower), upper);
    EXPECT_EQ(LowerCaseText(upper), lower);
    EXPECT_EQ(UpperCaseText(W("ёлка")), W("ЁЛКА"));
    EXPECT_EQ(LowerCaseText(W("ЁЛКА Tree")), W("ёлка tree"));
}

TEST(CaseMapping, LeavesEveryOtherByteAndTheLength) {
    std::string all;
    // The counter is an int because a one-byte counter would wrap before reaching 256 and the loop
    // would never end.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string up = UpperCaseText(all), low = LowerCaseText(all);
    ASSERT_EQ(up.size(), 256u);
    ASSERT_EQ(low.size(), 256u);
    int changedUp = 0, changedLow = 0;
    for (int b = 0; b < 256; ++b) {
        // The comparison yields 0 or 1, so the sum is the number of bytes the mapping altered.
        changedUp += up[b] != all[b];
        changedLow += low[b] != all[b];
        // Mapping there and back is the identity on letters of either case.
        EXPECT_EQ(LowerByte(UpperByte(all[b])), IsLetterByte(all[b]) ? LowerByte(all[b]) : all[b]);
    }
    // That is 73 bytes in each direction. A letter left unmapped, or a digit or sign that changes,
    // moves a count away from 73.
    EXPECT_EQ(changedUp, 26 + 32 + 1 + 14);  // Latin, а-я, ё, the other Cyrillic letters
    EXPECT_EQ(changedLow, 26 + 32 + 1 + 14);
    EXPECT_EQ(UpperCaseText(""), "");
}

TEST(Collation, OrdersLinesAsDocumented) {
    // Each line sorts strictly before the next.
    const std::vector<std::string> ordered = {
        "",     "-",    "!",    "0",    "9",    "a",    "ab",   "B",    "z",    W("а"), W("аб"), W("б"), W("г"), W("ґ"),
        W("д"), W("е"), W("ё"), W("є"), W("ж"), W("и"), W("і"), W("ї"), W("й"), W("к"), W("у"),  W("ў"), W("ф"), W("я"),
    };
    // Only neighbours are compared, in both directions. The order is not that of raw bytes: "-"
    // comes before "!" though its byte is larger, and "B" falls between "ab" and "z" because case
    // is ignored.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(CompareStrings(ordered[i], ordered[i + 1]), 0) << i;
        EXPECT_GT(CompareStrings(ordered[i + 1], ordered[i]), 0) << i;
    }
}

TEST(Collation, IgnoresCaseButNotHyphensApostrophesOrLetters) {
    struct Case {
        std::string a, b;
        int expected;
    };
    // Hyphens and apostrophes decide only between lines whose letters are equal. For вот-вот
    // against вота the letters are вотвот and вота; the fourth, в, sorts after а, so the result is
    // 1, where a hyphen compared in place would give -1.
    const std::vector<Case> cases = {
        {W("Мама"), W("мама"), 0},
        {W("МАМА"), W("мама"), 0},
        {W("ЁЖ"), W("ёж"), 0},
        {"Tree", "tREE", 0},
        {W("вот-вот"), W("вотвот"), -1},  // level 1 equal, level 2: '-' sorts before letters
        {W("вот-вот"), W("вота"), 1},     // the hyphen takes no part in the letters' order
        {W("д'артаньян"), W("дартаньян"), -1},
        {W("д'артаньян"), W("даа"), 1},
        {"-", "", 1},
        {"ab", "ab-", -1},  // a line sorts before its extensions
        {W("мама"), W("мамы"), -1},
        {"1", "a", -1},
        {"z", W("а"), -1},
        {"\xFF", "\x98", 1},
    };
    for (const Case& c : cases) {
        // The result must be exactly -1, 0 or 1, not just have the right sign.
        EXPECT_EQ(CompareStrings(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareStrings(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
        EXPECT_EQ(FoldedEqual(c.a, c.b), c.expected == 0);
        if (c.expected == 0) {
            // Equal lines need equal hashes; unequal ones may collide, so nothing is asserted for
            // them.
            EXPECT_EQ(FoldedHash(c.a), FoldedHash(c.b));
        }
    }
}

TEST(Collation, IsATotalOrderOnFoldedBytes) {
    // Every pair of distinct one- and two-byte folded lines compares unequal,
    // and the order is transitive over a sorted sample.
    std::vector<std::string> lines;
    // Yields 85 first bytes, each alone and with 7 second bytes: 680 lines.
    for (int a = 1; a < 256; a += 3) {
        lines.push_back(std::string(1, static_cast<char>(a)));
        for (int b = 2; b < 256; b += 37) lines.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    // std::sort needs a strict ordering, hence < 0; with <= 0 a line would count as less than
    // itself, which is undefined behaviour.
    std::sort(lines.begin(), lines.end(),
              [](const std::string& x, const std::string& y) { return CompareStrings(x, y) < 0; });
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const int c = CompareStrings(lines[i], lines[i + 1]);
        EXPECT_LE(c, 0);
        EXPECT_EQ(c == 0, LowerCaseText(lines[i]) == LowerCaseText(lines[i + 1]));
    }
}

// Positions count from 1 to the length, so an empty string has no valid position.
TEST(TextOps, CharAtChecksTheRange) {
    EXPECT_EQ(CharAt("xyz", 1), 'x');
    EXPECT_EQ(CharAt("xyz", 3), 'z');
    EXPECT_THROW(CharAt("xyz", 0), PositionError);
    EXPECT_THROW(CharAt("xyz", 4), PositionError);
    EXPECT_THROW(CharAt("", 1), PositionError);
}

TEST(TextOps, InsertAndDeleteAtTheBoundaries) {
    struct Ins {
        std::string what, target;
        long long pos;
        std::string result;
    };
    // Positions outside the text are clamped: below 1 inserts at the front, past the end appends.
    // Position 2 in "xy" puts "ab" before the "y", giving "xaby".
    for (const Ins& c : std::vector<Ins>{{"ab", "xy", 0, "abxy"},
                                         {"ab", "xy", -7, "abxy"},
                                         {"ab", "xy", 1, "abxy"},
                                         {"ab", "xy", 2, "xaby"},
                                         {"ab", "xy", 3, "xyab"},
                                         {"ab", "xy", 5, "xyab"},
                                         {"", "xy", 1, "xy"},
                                         {"ab", "", 1, "ab"}}) {
        std::string t = c.target;
        InsertText(c.what, t, c.pos);
        EXPECT_EQ(t, c.result) << c.what << " at " << c.pos;
    }
    struct Del {
        std::string text;
        long long pos, count;
        std::string result;
    };
    // Unlike insertion, a position outside the text is not clamped but deletes nothing, as does a
    // count of 0 or less. A count that runs past the end is cut short: 5 bytes from position 2 of
    // "xyz" leave "x".
    for (const Del& c : std::vector<Del>{{"xyz", 2, 5, "x"},
                                         {"xyz", 4, 1, "xyz"},
                                         {"xyz", 0, 1, "xyz"},
                                         {"xyz", 1, 0, "xyz"},
                                         {"xyz", 1, -1, "xyz"},
                                         {"xyz", 2, 1, "xz"},
                                         {"xyz", 1, 3, ""},
                                         {"", 1, 1, ""}}) {
        std::string t = c.text;
        DeleteText(t, c.pos, c.count);
        EXPECT_EQ(t, c.result) << c.text << " " << c.pos << "," << c.count;
    }
    EXPECT_EQ(OneChar('\xE0'), "\xE0");
    EXPECT_TRUE(SameBytes("ab", "ab"));
    EXPECT_FALSE(SameBytes("ab", "aB"));
    // The explicit length keeps the trailing NUL in the string; a comparison that stopped at NUL
    // would call these two equal.
    EXPECT_FALSE(SameBytes("ab", std::string("ab\0", 3)));
}

TEST(CountsText, CountsLinesAndCharacters) {
    struct Case {
        std::string text;
        int lines, chars;
    };
    // A final CR LF ends a line without opening another, so "abc\r\n" is 1 line, while "a\r\nb" is
    // 2. Both bytes of each break count as characters.
    const Case cases[] = {
        {"", 0, 0},     {"abc", 1, 3},    {"abc\r\n", 1, 5},   {"abc\r\n\r\n", 2, 7},
        {"\r\n", 1, 2}, {"a\r\nb", 2, 4}, {"\r\n\r\nx", 3, 5}, {"a\nb", 1, 3},  // only CR LF is a line break here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountsText(c.text), test::W("Количество строк: ") + std::to_string(c.lines) +
                                          test::W(", Количество символов: ") + std::to_string(c.chars))
            << c.text;
    }
}
