// The compact forms a search run holds its words in: the arena, the
// distinct-line set over it, and the working list of offsets, each against
// the plain form it stands for.
#include "engine/compact_word_list.h"

#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/distinct_words.h"
#include "engine/word_arena.h"
#include "engine/word_list.h"
#include "tests/support/literal_search.h"

using namespace zerkalon;

namespace {

std::vector<std::string> WordsOf(const WordArena& a) {
    std::vector<std::string> words;
    a.ForEach([&](std::uint64_t off, std::string_view w) {
        EXPECT_EQ(a.At(off), w);
        words.emplace_back(w);
    });
    return words;
}

// Random words over a few letters in both cases, so that some differ only
// in case.
std::vector<std::string> RandomWords(std::mt19937& rng, std::size_t count, const std::string& letters) {
    std::vector<std::string> words(count);
    for (std::string& w : words) {
        w.resize(rng() % 4);
        for (char& c : w) c = letters[rng() % letters.size()];
    }
    return words;
}

}  // namespace

TEST(WordArena, HoldsWordsOfEveryLengthInOrder) {
    // Lengths around the one-byte length's limit, and the empty word.
    const std::vector<std::string> words = {"",
                                            "a",
                                            std::string(254, 'x'),
                                            std::string(255, 'y'),
                                            std::string(256, '\xFF'),
                                            std::string(70000, 'z'),
                                            std::string("\0\r\n", 3)};
    WordArena a;
    std::vector<std::uint64_t> offsets;
    for (const std::string& w : words) offsets.push_back(a.Add(w));
    EXPECT_EQ(WordsOf(a), words);
    EXPECT_EQ(a.Count(), words.size());
    EXPECT_EQ(a.WordBytes(), 1u + 254 + 255 + 256 + 70000 + 3);
    for (std::size_t k = 0; k + 1 < offsets.size(); ++k) EXPECT_EQ(a.Next(offsets[k]), offsets[k + 1]);
    EXPECT_EQ(a.Next(offsets.back()), a.End());

    WordArena copy = a;
    EXPECT_EQ(copy, a);
    *copy.MutableData(offsets[1]) = 'b';
    EXPECT_NE(copy, a);
    WordArena moved = std::move(copy);
    EXPECT_EQ(WordsOf(moved)[1], "b");
    EXPECT_EQ(copy.Count(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from arena is empty
    EXPECT_EQ(copy, WordArena());
}

// Long lines carry the set's arena across several offset widths of its
// slots, each a rebuild of the table, and (with the narrow slots' limit set
// low) into 8-byte slots; repeats met after each must still be found.
TEST(DistinctWords, FindsRepeatsAcrossRebuildsOfItsTable) {
    for (const int narrowOffsetBits : {29, 20}) {
        std::vector<std::string> storage;
        for (int k = 0; k < 60000; ++k) {
            std::string line = std::to_string(k % 20000);
            line.resize(k % 20000 % 3 == 0 ? 300 : 40, static_cast<char>('a' + k % 20000 % 7));
            storage.push_back(line);
        }
        DistinctWords d(0, narrowOffsetBits);
        for (const std::string& s : storage) d.Offer(s);
        d.Flush();
        std::vector<std::string> expected(storage.begin(), storage.begin() + 20000);
        EXPECT_EQ(test::LinesOf(d), expected) << narrowOffsetBits;
        const WordArena taken = d.TakeArena();
        EXPECT_EQ(WordsOf(taken), expected) << narrowOffsetBits;
        EXPECT_EQ(d.Count(), 0u);
    }
}

// Taking the distinct words of a text into the sorted list gives what adding
// every line one by one to a sorted WordList gives; a stop leaves it empty.
TEST(CompactWordList, DistinctWordsSortLikeAddingOneByOne) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        DistinctWords distinct;
        WordList expected;
        expected.SetSorted(true);
        for (const std::string& w : RandomWords(rng, rng() % 60, "abAB\xE0\xC0")) {
            distinct.Offer(w);
            distinct.Flush();
            expected.Add(w);
        }
        CompactWordList list;
        list.SetSorted(true);
        ASSERT_TRUE(list.SetDistinctWords(distinct.TakeArena()));
        EXPECT_EQ(list.Lines(), expected.Lines()) << round;
        EXPECT_EQ(list.Text(), expected.Text()) << round;
    }

    // Offered lines stay readable until the set is flushed.
    std::vector<std::string> numbers;
    for (int k = 0; k < 50000; ++k) numbers.push_back(std::to_string(k * 7919 % 50000));
    DistinctWords many;
    for (const std::string& n : numbers) many.Offer(n);
    many.Flush();
    CompactWordList list;
    list.SetSorted(true);
    int asked = 0;
    EXPECT_FALSE(list.SetDistinctWords(many.TakeArena(), [&asked] { return ++asked == 2; }));
    EXPECT_EQ(asked, 2);
    // Stopped: every word once, as offered, nothing lost to the half-done sort.
    ASSERT_EQ(list.Count(), 50000);
    std::vector<std::string> distinct;
    std::set<std::string> seen;
    for (const std::string& n : numbers)
        if (seen.insert(n).second) distinct.push_back(n);
    for (std::int64_t k = 0; k < list.Count(); ++k) ASSERT_EQ(list.Get(k), distinct[static_cast<std::size_t>(k)]) << k;
}

// After rewriting, words may repeat and differ only in case; sorting again
// must give the order the word list's sort gives (the classic procedure's,
// where such words meet).
TEST(CompactWordList, SortingAgainMatchesTheWordList) {
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        const std::vector<std::string> words = RandomWords(rng, 2 + rng() % 40, round % 2 ? "abcABC" : "abc");
        WordArena arena;
        for (const std::string& w : words) arena.Add(w);
        CompactWordList list;
        list.SetDistinctWords(std::move(arena));  // unsorted: taken as they are
        ASSERT_EQ(list.Lines(), words);
        list.SetSorted(true);
        WordList expected;
        for (const std::string& w : words) expected.Add(w);
        expected.SetSorted(true);
        EXPECT_EQ(list.Lines(), expected.Lines()) << "round " << round;
    }
}

TEST(CompactWordList, RewritingStopsWhereAskedAndDropsNoWord) {
    WordArena arena;
    for (const char* w : {"one", "two", "three", "four"}) arena.Add(w);
    CompactWordList list;
    list.SetDistinctWords(std::move(arena));
    std::vector<std::size_t> seen;
    list.Rewrite([&seen](std::size_t k, std::string_view word, std::string& out) {
        seen.push_back(k);
        out = std::string(word) + std::string(k + 1, '!');
        return k < 1;  // go on after the first word only
    });
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"one!", "two!!", "three", "four"}));
    list.MutableFirstByte(2) = 'T';
    EXPECT_EQ(list.Get(2), "Three");

    EXPECT_THROW(list.Rewrite([](std::size_t, std::string_view, std::string&) -> bool { throw 1; }), int);
    EXPECT_EQ(list.Count(), 0);
}
