/*
 * Checks a list of text lines in its unsorted and sorted modes: splitting and joining text,
 * ordering, lookup, refused operations and change notifications. The moment of switching to sorted
 * matters: a list that is already sorted drops lines equal to one it holds, while sorting a filled
 * list keeps them all. Loading a whole text into a sorted list is compared with OneByOne, which
 * splits the same text and adds each line separately. Each test builds its own lists.
 */
#include "engine/word_list.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collation.h"
#include "engine/errors.h"
#include "tests/support/cp1251.h"

using namespace zerkalon;
using test::W;

namespace {

std::vector<std::string> LinesOf(const WordList& l) { return l.Lines(); }

// A new list is unsorted, so Add appends and the lines keep the given order, equal ones included.
WordList Unsorted(std::vector<std::string> lines) {
    WordList l;
    for (auto& s : lines) l.Add(s);
    return l;
}

// The reference a sorted Text build must match: adding line by line.
WordList OneByOne(std::string_view text) {
    WordList l;
    // Has to come before the lines are added; sorting afterwards would keep equal lines.
    l.SetSorted(true);
    ForEachTextLine(text, [&l](std::string_view line) { l.Add(std::string(line)); });
    return l;
}

}  // namespace

TEST(WordListText, SplitsAtEveryKindOfLineEnd) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF is one line end, but LF CR is two, so "a\n\rb" has an empty line in the middle. A line
    // end at the very end opens no further line. A NUL ends the text, and with nothing before it
    // there is not even an empty line.
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"\r\n", {""}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"\n\n", {"", ""}},
        {std::string("a\0b\r\nc", 6), {"a"}},
        {std::string("\0a", 2), {}},
        {"\xE0\x98\xFF\r\n\x80", {"\xE0\x98\xFF", "\x80"}},
    };
    for (const Case& c : cases) {
        WordList l;
        l.SetText(c.text);
        // PrintToString makes control bytes and NULs visible in the failure message.
        EXPECT_EQ(LinesOf(l), c.lines) << testing::PrintToString(c.text);
    }
}

// The last line gets its CR LF too, which keeps a list with one empty line ("\r\n") distinct from
// an empty list ("").
TEST(WordListText, JoinsWithCrLfAfterEveryLine) {
    EXPECT_EQ(WordList().Text(), "");
    EXPECT_EQ(Unsorted({"a"}).Text(), "a\r\n");
    EXPECT_EQ(Unsorted({""}).Text(), "\r\n");
    EXPECT_EQ(Unsorted({"a", "", "b"}).Text(), "a\r\n\r\nb\r\n");
}

TEST(WordListSorted, KeepsTheFirstOfEqualLinesWithItsOwnCase) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // In the first case А arrives before а and stays, Б is dropped in favour of the earlier б, and
    // the result is А, б. A hyphen makes a different line, so вот-вот and вотвот both remain.
    const std::vector<Case> cases = {
        {W("б\nА\nа\nБ"), {W("А"), W("б")}},
        {"b\n\na", {"", "a", "b"}},
        {W("мама\nМАМА\nмыла\nраму\nМыла"), {W("мама"), W("мыла"), W("раму")}},
        {W("вотвот\nвот-вот\nВОТ-ВОТ"), {W("вот-вот"), W("вотвот")}},
    };
    for (const Case& c : cases) {
        WordList l;
        l.SetSorted(true);
        l.SetText(c.text);
        EXPECT_EQ(LinesOf(l), c.lines);
        EXPECT_EQ(LinesOf(l), LinesOf(OneByOne(c.text)));
    }
}

TEST(WordListSorted, BulkBuildMatchesOneByOneOnRandomText) {
    std::mt19937 rng(7);
    // With so few letters, equal lines and lines differing only in case or a hyphen come up often.
    const std::string alphabet = W("аАбБ-'ёЁaA\r\n");
    for (int round = 0; round < 50; ++round) {
        std::string text;
        // Lengths run from 0 to 399, so an empty text is possible.
        const int len = static_cast<int>(rng() % 400);
        for (int i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
        WordList bulk;
        bulk.SetSorted(true);
        bulk.SetText(text);
        EXPECT_EQ(LinesOf(bulk), LinesOf(OneByOne(text))) << round;
    }
}

TEST(WordListSort, SortsShuffledDistinctLinesInPlace) {
    std::vector<std::string> lines;
    // 7919 and 2000 share no factor, so k * 7919 % 2000 takes each value from 0 to 1999 once, in
    // mixed order: 0, 1919, 1838 and so on. Without equal lines there is only one sorted result,
    // whichever algorithm produces it.
    for (int k = 0; k < 2000; ++k) lines.push_back(W("слово") + std::to_string(k * 7919 % 2000));
    WordList l;
    // The list must be filled before lines is sorted below, or it would receive them already in
    // order.
    for (const std::string& s : lines) l.Add(s);
    std::sort(lines.begin(), lines.end(),
              [](const std::string& a, const std::string& b) { return CompareStrings(a, b) < 0; });
    l.SetSorted(true);
    EXPECT_EQ(LinesOf(l), lines);
}

TEST(WordListSorted, AddFindAndRefusedOperations) {
    WordList l;
    l.SetSorted(true);
    EXPECT_EQ(l.Find("x").found, false);
    EXPECT_EQ(l.Find("x").index, 0);
    EXPECT_EQ(l.Add("b"), 0);
    EXPECT_EQ(l.Add("d"), 1);
    EXPECT_EQ(l.Add("a"), 0);
    // Add returns the index of the line already there, 1 for "b".
    EXPECT_EQ(l.Add("B"), 1);  // equal line found, nothing added
    EXPECT_EQ(LinesOf(l), (std::vector<std::string>{"a", "b", "d"}));
    const auto missing = l.Find("c");
    EXPECT_FALSE(missing.found);
    // For a missing line the index is where it would be inserted: "c" belongs between "b" at 1 and
    // "d" at 2.
    EXPECT_EQ(missing.index, 2);
    EXPECT_TRUE(l.Find("D").found);
    EXPECT_EQ(l.Find("D").index, 2);

    // The unary plus turns each lambda into a plain function pointer, giving the braced list a
    // single element type. Index 99 is out of range as well, so the expected message shows that
    // the sorted check comes first.
    for (auto op : {+[](WordList& w) { w.Insert(0, "x"); }, +[](WordList& w) { w.Put(0, "x"); },
                    +[](WordList& w) { w.Insert(99, "x"); }}) {
        try {
            op(l);
            ADD_FAILURE() << "no error";
        } catch (const WordListError& e) {
            EXPECT_STREQ(e.what(), "Operation not allowed on sorted list");
        }
    }
    l.Delete(0);
    EXPECT_EQ(LinesOf(l), (std::vector<std::string>{"b", "d"}));
}

TEST(WordListSort, FollowsTheQuicksortOrderForEqualLines) {
    struct Case {
        std::vector<std::string> before, after;
    };
    // Equal lines need not keep their order: a stable sort would leave "A" before "a", but the
    // expected result swaps them. Replacing the sort algorithm can therefore break these cases.
    const std::vector<Case> cases = {
        {{"b", "A", "a"}, {"a", "A", "b"}},
        {{"A", "a"}, {"a", "A"}},
        {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
        {{"d", "c", "b", "a"}, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        WordList l = Unsorted(c.before);
        l.SetSorted(true);
        EXPECT_EQ(LinesOf(l), c.after);
        l.SetSorted(false);
        // Leaving sorted mode does not bring back the earlier order.
        EXPECT_EQ(LinesOf(l), c.after);
        l.Put(0, l.Get(0));  // allowed again once unsorted
    }
}

TEST(WordListIndex, ErrorsNameTheIndexAndChangeNothing) {
    WordList l = Unsorted({"a", "b"});
    struct Case {
        std::function<void(WordList&)> op;
        std::string message;
    };
    // With two lines, Get, Put and Delete accept 0 and 1, while Insert also accepts 2, which
    // appends.
    const std::vector<Case> cases = {
        {[](WordList& w) { w.Get(2); }, "List index out of bounds (2)"},
        {[](WordList& w) { w.Get(-1); }, "List index out of bounds (-1)"},
        {[](WordList& w) { w.Put(2, "x"); }, "List index out of bounds (2)"},
        {[](WordList& w) { w.Delete(-1); }, "List index out of bounds (-1)"},
        {[](WordList& w) { w.Insert(3, "x"); }, "List index out of bounds (3)"},
    };
    for (const Case& c : cases) {
        try {
            c.op(l);
            ADD_FAILURE() << c.message;
        } catch (const WordListError& e) {
            // The message is a std::string, so this compares contents; two C strings would need
            // EXPECT_STREQ.
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(LinesOf(l), (std::vector<std::string>{"a", "b"}));
    l.Insert(2, "c");
    EXPECT_EQ(l.Get(2), "c");
    EXPECT_THROW(WordList().Get(0), WordListError);
}

TEST(WordListChange, NotifiesOncePerChangeAndOncePerText) {
    WordList l;
    int calls = 0;
    l.SetOnChange([&calls](WordList&) { ++calls; });
    l.SetText("a\nb\nc");
    // Three lines loaded at once cause one call, not three.
    EXPECT_EQ(calls, 1);
    l.Add("d");
    l.Put(0, "x");
    l.Insert(0, "y");
    l.Delete(0);
    // Four single changes after the load: 1 + 4 = 5.
    EXPECT_EQ(calls, 5);
    l.SetSorted(true);  // a sort of 2 or more lines
    EXPECT_EQ(calls, 6);
    l.Add("A");  // equal to nothing: added
    l.Add("a");  // equal line present: no change, no call
    EXPECT_EQ(calls, 7);
    l.Clear();
    l.Clear();  // clearing an empty list is no change
    EXPECT_EQ(calls, 8);
}
