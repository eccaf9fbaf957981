/*
 * Exercises the row view laid over a rules table, without any window. Titles take row 0, so the
 * line with index n appears in row n + 1, and an empty list still shows one blank placeholder row.
 * The tests write through cells, row commands or the line list itself, then check the other side:
 * the raw "key=value" lines or the cells and cursor. Cells are addressed column first, while
 * SetCursor takes the row first.
 */
#include "ui/rules_grid_rows.h"

#include <gtest/gtest.h>

#include "engine/errors.h"
#include "engine/rules_table.h"
#include "tests/support/cp1251.h"
#include "tests/support/literal_search.h"

using namespace zerkalon;
using test::W;
using zerkalon::ui::RulesGridRows;

namespace {

struct Row {
    std::string key, value;
};

// Starts at row 1 to skip the titles; for an empty list the result still has one blank entry, the
// placeholder.
std::vector<Row> Rows(const RulesGridRows& t) {
    std::vector<Row> rows;
    for (int r = 1; r < t.RowCount(); ++r) rows.push_back({t.Cells(0, r), t.Cells(1, r)});
    return rows;
}

bool operator==(const Row& a, const Row& b) { return a.key == b.key && a.value == b.value; }
void PrintTo(const Row& r, std::ostream* os) { *os << "{" << r.key << "|" << r.value << "}"; }

}  // namespace

TEST(RulesGridRows, StartsWithOneEmptyRuleUnderTheTitles) {
    RulesTable tTable;
    RulesGridRows t(tTable);
    EXPECT_EQ(t.LineCount(), 1);
    EXPECT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.Cells(0, 0), W("Кириллица"));
    EXPECT_EQ(t.Cells(1, 0), W("Латиница"));
    EXPECT_EQ(t.Cells(2, 0), "");
    EXPECT_EQ(Rows(t), (std::vector<Row>{{"", ""}}));
    EXPECT_EQ(t.Row(), 1);
}

TEST(RulesGridRows, SplitsEachLineAtItsFirstEquals) {
    for (const test::RuleLineSplit& c : test::RuleLineSplits()) {
        RulesTable tTable;
        RulesGridRows t(tTable);
        t.Strings().SetText(c.line + "\r\n");
        EXPECT_EQ(t.Cells(0, 1), c.key) << c.line;
        EXPECT_EQ(t.Cells(1, 1), c.value) << c.line;
        // In a rule row a column past the second reads as the value, whereas the title row gives
        // "" for column 2.
        EXPECT_EQ(t.Cells(5, 1), c.value) << c.line;
    }
}

TEST(RulesGridRows, CellsReadPastTheLastLineIsAnIndexError) {
    RulesTable tTable;
    RulesGridRows t(tTable);
    t.Strings().SetText("a=b\r\n");
    try {
        // Row 2 stands for line index 1, the number the message reports; the only line has index
        // 0.
        t.Cells(0, 2);
        ADD_FAILURE();
    } catch (const WordListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (1)");
    }
    t.Strings().Clear();
    EXPECT_EQ(t.Cells(1, 1), "");  // the placeholder row
}

TEST(RulesGridRows, CellWritesBuildKeyEqualsValueLines) {
    RulesTable tTable;
    RulesGridRows t(tTable);
    t.Strings().Clear();
    t.SetCells(1, 1, "x");  // typing into the placeholder's value
    EXPECT_EQ(t.Strings().Text(), "=x\r\n");

    RulesTable uTable;
    RulesGridRows u(uTable);
    u.Strings().Clear();
    u.SetCells(0, 1, W("б"));
    EXPECT_EQ(u.Strings().Text(), W("б=\r\n"));
    u.SetCells(1, 1, "6");
    u.SetCells(0, 1, "");  // clearing the key keeps the rule
    EXPECT_EQ(u.Strings().Text(), "=6\r\n");
    u.Strings().Add("k=");

    try {
        u.SetCells(0, 1, "a=b");
        ADD_FAILURE();
    } catch (const RuleKeyError& e) {
        EXPECT_STREQ(e.what(), "Key may not contain equals sign (\"=\")");
    }
    // The refused key must leave both lines exactly as they were.
    EXPECT_EQ(u.Strings().Text(), "=6\r\nk=\r\n");
    u.SetCells(1, 1, "a=b");  // a value may hold "="
    EXPECT_EQ(u.Cells(1, 1), "a=b");
}

TEST(RulesGridRows, InsertRowFillsAnEmptyRowOrAddsOrInserts) {
    RulesTable tTable;  // one empty line: filled in place
    RulesGridRows t(tTable);
    // The last argument chooses appending (true) or inserting before the current row (false), but
    // a blank current rule is filled first. The result is the row that received the rule.
    EXPECT_EQ(t.InsertRow("a", "b", true), 1);
    EXPECT_EQ(t.Strings().Text(), "a=b\r\n");
    EXPECT_EQ(t.InsertRow("c", "d", true), 2);
    EXPECT_EQ(t.Strings().Text(), "a=b\r\nc=d\r\n");
    t.SetCursor(2, 0);
    EXPECT_EQ(t.InsertRow("", "", false), 2);  // before the current row's line
    EXPECT_EQ(t.Strings().Text(), "a=b\r\n=\r\nc=d\r\n");
}

TEST(RulesGridRows, CursorStaysOnARealRowAfterChanges) {
    RulesTable tTable;
    RulesGridRows t(tTable);
    t.Strings().SetText("a=1\nb=2\nc=3\n");
    t.SetCursor(3, 1);
    t.DeleteRow(3);
    EXPECT_EQ(t.Row(), 2);
    t.Strings().Clear();
    EXPECT_EQ(t.Row(), 1);  // never the title row
    EXPECT_EQ(t.RowCount(), 2);
    t.SetCursor(0, 0);
    EXPECT_EQ(t.Row(), 1);
    EXPECT_THROW(t.DeleteRow(1), WordListError);  // the placeholder holds no line
}
