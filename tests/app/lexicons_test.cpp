// The hunspell lexicons behind restore: found where installed, read in the
// encoding their .aff names, asked in Windows-1251.
#include "app/lexicons.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lexicon/hunspell_lexicon.h"
#include "storage/errors.h"
#include "tests/support/cp1251.h"
#include "tests/support/fs_helpers.h"

namespace zerkalon {
namespace {

using test::W;

TEST(Lexicons, InstalledRussianAndEnglishKnowTheirWordsInTheCasesAWordIsWritten) {
    const app::Lexicons l = app::LoadLexicons("");
    ASSERT_TRUE(l.russian && l.english) << "hunspell-ru and hunspell-en-us are dependencies";
    for (const char* word : {"вот", "Вот", "ВОТ", "театр", "сору", "Москва"})
        EXPECT_TRUE(l.russian->Knows(W(word))) << word;
    for (const char* word : {"вОт", "Boт", "copy", "москваа"}) EXPECT_FALSE(l.russian->Knows(W(word))) << word;
    EXPECT_TRUE(l.english->Knows("copy"));
    EXPECT_TRUE(l.english->Knows("Type"));
    EXPECT_FALSE(l.english->Knows(W("вот")));
    EXPECT_EQ(l.Options().russian, l.russian.get());
}

TEST(Lexicons, NoneTurnsThemOffAndANamedDictionaryMustBeReadable) {
    const app::Lexicons none = app::LoadLexicons(app::kNoLexicon);
    EXPECT_FALSE(none.russian || none.english);
    EXPECT_THROW(app::LoadLexicons("/nonexistent/ru_RU"), FileOpenError);
}

// Read on the first question: threads asking at once all wait for the one
// reading and hear the truth; a named dictionary is still read at once.
TEST(Lexicons, LoadedWhenAskedAnswerFromEveryThreadAndANamedOneIsReadAtOnce) {
    const app::Lexicons l = app::LoadLexiconsWhenAsked("");
    ASSERT_TRUE(l.russian && l.english);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            wrong += !l.russian->Knows(W("Вот")) + l.russian->Knows(W("Boт"));
            wrong += !l.english->Knows("copy") + l.english->Knows(W("вот"));
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(app::LoadLexiconsWhenAsked(app::kNoLexicon).russian);
    EXPECT_THROW(app::LoadLexiconsWhenAsked("/nonexistent/ru_RU"), FileOpenError);
}

TEST(Lexicons, ADictionaryInKoi8RIsAskedInWindows1251) {
    const test::TempDir dir;
    test::Spit(dir.File("koi.aff"), "SET KOI8-R\n");
    // "кот" and "ёж" in KOI8-R.
    test::Spit(dir.File("koi.dic"), "2\n\xCB\xCF\xD4\n\xA3\xD6\n");
    for (const std::string& path : {dir.File("koi"), dir.File("koi.dic"), dir.File("koi.aff")}) {
        const app::Lexicons l = app::LoadLexicons(path);
        ASSERT_TRUE(l.russian);
        EXPECT_TRUE(l.russian->Knows(W("кот"))) << path;
        EXPECT_TRUE(l.russian->Knows(W("ёж"))) << path;
        EXPECT_FALSE(l.russian->Knows(W("кит"))) << path;
        EXPECT_FALSE(l.russian->Knows(W("ѕ"))) << "a letter KOI8-R lacks";
    }
}

// Each thread remembers answers per lexicon: a lexicon made after another
// was freed (often at the same address) must not hear the old one's answers,
// and threads asking at once all hear the truth.
TEST(Lexicons, RememberedAnswersBelongToTheirLexiconInEveryThread) {
    const test::TempDir dir;
    test::Spit(dir.File("one.aff"), "SET KOI8-R\n");
    test::Spit(dir.File("one.dic"), "1\n\xCB\xCF\xD4\n");  // кот
    test::Spit(dir.File("two.aff"), "SET KOI8-R\n");
    test::Spit(dir.File("two.dic"), "1\n\xCB\xC9\xD4\n");  // кит
    for (int round = 0; round < 3; ++round) {
        const bool one = round % 2 == 0;
        const auto lexicon = LoadHunspellLexicon(HunspellFilesOf(dir.File(one ? "one" : "two")));
        std::vector<std::thread> threads;
        std::atomic<int> wrong = 0;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int k = 0; k < 1000; ++k) {
                    wrong += lexicon->Knows(W("кот")) != one;
                    wrong += lexicon->Knows(W("кит")) == one;
                }
            });
        }
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(lexicon->Knows(W("кот")), one) << round;
        EXPECT_EQ(wrong, 0) << round;
    }
}

}  // namespace
}  // namespace zerkalon
