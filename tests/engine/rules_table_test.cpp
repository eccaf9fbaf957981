// The rules table as a run reads it: lines in order, each split at its first
// "=".
#include <gtest/gtest.h>

#include "cp1251.h"
#include "literal_search.h"
#include "rules_table.h"
#include "search_run.h"

using namespace zerkalon;
using test::W;

TEST(RulesTable, StartsWithOneEmptyRule) {
    RulesTable t;
    EXPECT_EQ(t.LineCount(), 1);
    EXPECT_EQ(RuleRowsOf(t), (std::vector<RuleRow>{{"", ""}}));
    t.Strings().Clear();
    EXPECT_EQ(RuleRowsOf(t), (std::vector<RuleRow>{{"", ""}})) << "no lines still read as one empty rule";
}

TEST(RulesTable, SplitsEachLineAtItsFirstEquals) {
    for (const test::RuleLineSplit& c : test::RuleLineSplits()) {
        RulesTable t;
        t.Strings().SetText(c.line + "\r\n" + "z=1\r\n");
        EXPECT_EQ(RuleRowsOf(t), (std::vector<RuleRow>{{c.key, c.value}, {"z", "1"}})) << c.line;
    }
}
