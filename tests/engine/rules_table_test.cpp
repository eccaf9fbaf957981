// The rules table as a run reads it: lines in order, each split at its first
// "=".
#include "engine/rules_table.h"

#include <gtest/gtest.h>

#include "engine/search_run.h"
#include "tests/support/cp1251.h"
#include "tests/support/literal_search.h"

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
