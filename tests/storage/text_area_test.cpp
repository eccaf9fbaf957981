/*
 * Checks the conversion of text to CR LF line breaks, cut at the first NUL, and the capacity limit
 * applied to the converted result.
 */
#include "storage/text_area.h"

#include <gtest/gtest.h>

#include "tests/support/cp1251.h"

using namespace zerkalon;

TEST(TextAreaText, LineBreaksBecomeCrLfAndNulEndsTheText) {
    struct Case {
        std::string in, out;
    };
    // Inputs holding a NUL pass their length explicitly, since a plain literal would end there.
    const Case cases[] = {
        {"", ""},
        {"a\r\nb", "a\r\nb"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb", "a\r\nb"},
        {"a\n\rb", "a\r\n\r\nb"},  // LF then CR: two breaks
        {"a\r\r\nb", "a\r\n\r\nb"},
        {std::string("ab\0c\nd", 6), "ab"},
        {std::string("\0x", 2), ""},
        {std::string("a\r\0", 3), "a\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeTextAreaText(c.in), c.out) << c.in;
}

// The limit is inclusive: four bytes fit a capacity of 4, five do not.
TEST(TextAreaText, ATextOverTheCapacityIsRefusedCountingTheGrownBreaks) {
    EXPECT_EQ(NormalizeTextAreaText("abcd", 4), "abcd");
    EXPECT_THROW(NormalizeTextAreaText("abcde", 4), TextAreaCapacityError);
    EXPECT_THROW(NormalizeTextAreaText("ab\n\n", 5), TextAreaCapacityError);    // 6 bytes once CR LF
    EXPECT_EQ(NormalizeTextAreaText(std::string("abcd\0efgh", 9), 4), "abcd");  // cut before the check
}
