// The split and distinct-word pass in chunks, on several threads and in
// pieces, against a literal single pass: turn every delimiter into CR LF,
// read the lines as a text area does, keep each line's first appearance.
#include "engine/word_collector.h"

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/cp1251.h"
#include "tests/support/literal_search.h"

using namespace zerkalon;
using test::W;

namespace {

// Feeds the text in pieces of `piece` bytes.
CollectedWords Streamed(std::string_view text, WordCollector::Options o, std::size_t piece) {
    WordCollector c(o);
    // substr shortens the last piece by itself. An empty text makes no Add call at all, so Finish
    // alone must then give the result of an empty text. A piece of 0 would loop forever.
    for (std::size_t k = 0; k < text.size(); k += piece) c.Add(text.substr(k, piece));
    return c.Finish();
}

const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = {
        "",
        "word",
        W("Мама мыла раму, мама мыла РАМУ."),
        "a\r\nb\rc\nd\r\n\r\ne",
        "a\r\r\n\n-b--c",
        "\r",
        "\n\nx",
        "tail\r",
        "x\0y z",
        std::string("ab\0cd", 5),
        W("Ёлка ёлка ЁЛКА (ёлка) [ёлка] {ёлка} *ёлка* \\ёлка/ \"ёлка\" ёлка;ёлка:ёлка!ёлка?"),
    };
    return texts;
}

// A long text with every kind of line end, repeats and case variants, so
// that chunk cuts fall everywhere, CR LF pairs across them included.
std::string LongText() {
    // The fixed seed yields the same text on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    // CR and LF also appear as separate parts, so CR LF pairs arise from neighbouring draws as
    // well as from the ready-made one.
    const std::vector<std::string> parts = {W("слово"), W("Слово"), W("СЛОВО"), "x", "",       "\r",     "\n",
                                            "\r\n",     " ",        ",",        "-", W("дом"), W("ДОМ"), "\t"};
    std::string t;
    for (int k = 0; k < 20000; ++k) {
        t += parts[rng() % parts.size()];
        // About one round in 50 adds a number below 3000, roughly 400 in all, so the text holds
        // many more distinct words than the parts alone supply.
        if (rng() % 50 == 0) t += std::to_string(rng() % 3000);
    }
    return t;
}

}  // namespace

TEST(WordCollector, ChunksThreadsAndPiecesGiveTheSinglePassWords) {
    std::vector<std::string> texts = Texts();
    texts.push_back(LongText());
    for (const std::string& text : texts) {
        for (bool lower : {false, true}) {
            // Computed once per text and case mode, because chunk size, thread count and piece
            // size must not influence the words.
            const std::vector<std::string> expected = test::DistinctWordsLiterally(text, lower);
            // Tiny chunks on the short texts, so that cuts fall at every byte.
            const bool longText = text.size() > 1000;
            // The last size, 4 MiB, exceeds every text here, so the whole text fits in one chunk.
            for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, std::size_t{4} << 20}) {
                if (longText && chunk < 64) continue;
                for (unsigned threads : {1u, 3u}) {
                    // Declared inside the loop so that each combination starts from 0.
                    std::atomic<std::uint64_t> collected = 0;
                    WordCollector::Options o{lower, threads, chunk};
                    o.collected = &collected;
                    SCOPED_TRACE(testing::Message() << "text " << text.substr(0, 20) << " chunk " << chunk
                                                    << " threads " << threads << " lower " << lower);
                    const CollectedWords whole = CollectWords(text, o);
                    EXPECT_EQ(test::LinesOf(whole.words), expected);
                    // The length stops before the first NUL, so bytes after it must not be counted
                    // either. This check has to precede the streamed runs, which receive the same
                    // counter through o.
                    EXPECT_EQ(collected.load(), whole.length) << "every chunk counted once";
                    // Pieces of 1 byte put the CR and LF of every pair into separate Add calls;
                    // pieces of 1000 pass each short text in a single call.
                    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
                        const CollectedWords streamed = Streamed(text, o, piece);
                        EXPECT_EQ(test::LinesOf(streamed.words), expected);
                        EXPECT_EQ(streamed.length, whole.length);
                        EXPECT_EQ(streamed.endedAtNul, whole.endedAtNul);
                        EXPECT_EQ(streamed.breakAddsEmptyLine, whole.breakAddsEmptyLine);
                    }
                }
            }
        }
    }
}

// AppendText has to account for the line break between the texts itself, since the parts are
// collected without it. The break is not always a new line end: after "tail\r" the added "\n"
// completes a CR LF pair, while after an empty text it ends an empty line.
TEST(WordCollector, TextsJoinAsIfSeparatedByALineBreak) {
    const std::vector<std::string>& texts = Texts();
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            for (const std::string& c : {std::string("z"), std::string("\r\nz y"), std::string()}) {
                std::string joined = a;
                joined.append("\n").append(b).append("\n").append(c);
                CollectedWords parts = CollectWords(a);
                AppendText(parts, CollectWords(b));
                AppendText(parts, CollectWords(c));
                const CollectedWords whole = CollectWords(joined);
                SCOPED_TRACE(testing::Message() << "a=" << a << " b=" << b << " c=" << c);
                EXPECT_EQ(test::LinesOf(parts.words), test::LinesOf(whole.words));
                // The separators count towards the length: "word", "" and "z" join as "word\n\nz",
                // 7 bytes, though the parts hold only 5.
                EXPECT_EQ(parts.length, whole.length);
                EXPECT_EQ(parts.endedAtNul, whole.endedAtNul);
            }
        }
    }
}

TEST(WordCollector, ANulByteEndsTheTextAndEverythingJoinedAfterIt) {
    // Two threads and 4-byte chunks, so "one two" is cut after "one ".
    WordCollector c({false, 2, 4});
    c.Add("one two");
    // The length of 6 is given because a view made from the literal alone would stop at the NUL
    // and be empty.
    c.Add(std::string_view("\0three", 6));
    // The end is already visible before Finish; the Add that follows must have no effect.
    EXPECT_TRUE(c.Ended());
    c.Add("four");
    CollectedWords first = c.Finish();
    EXPECT_EQ(test::LinesOf(first.words), (std::vector<std::string>{"one", "two"}));
    // Counts "one two" only, without the NUL or anything after it.
    EXPECT_EQ(first.length, 7u);
    AppendText(first, CollectWords("five"));
    EXPECT_EQ(test::LinesOf(first.words), (std::vector<std::string>{"one", "two"}));
}

TEST(DistinctWords, KeepsTheFirstOfEqualLinesInOrderAcrossGrowth) {
    DistinctWords d;
    std::vector<std::string> expected;
    std::vector<std::string> storage;
    // Each word from w0 to w11999 appears twice and w0 to w5999 a third time, so 18000 of the
    // 30000 offers are repeats. The vector is complete before the first Offer, so no string moves
    // while d is being filled.
    for (int k = 0; k < 30000; ++k) storage.push_back(std::string("w").append(std::to_string(k % 12000)));
    for (const std::string& s : storage) d.Offer(s);
    // Flush stands between the last Offer and the first read of the result; keep that order.
    d.Flush();
    for (int k = 0; k < 12000; ++k) expected.push_back(std::string("w").append(std::to_string(k)));
    EXPECT_EQ(test::LinesOf(d), expected);
    EXPECT_EQ(d.Count(), 12000u);
    // TakeLines empties the collection, so it must follow the checks that still read it.
    EXPECT_EQ(d.TakeLines(), expected);
    EXPECT_EQ(d.Count(), 0u);
}
