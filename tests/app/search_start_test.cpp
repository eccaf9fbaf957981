// The start of a search run from its sources: refusals that read nothing
// and tell the observer nothing, and a run that reads the text, the rules,
// the options and (only when asked to drop known words) the dictionary.
#include "app/search_start.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/rules_table.h"
#include "tests/support/cp1251.h"

using namespace zerkalon;

namespace {

// The inputs are plain fields that a test fills, and the two Read methods count their calls, so a
// test can tell a start that consulted the sources from one that really read them. Rules, HasText
// and Options raise no counter.
struct CountingSources : app::SearchSources {
    RulesTable rules;
    std::string text;
    std::string dictionary;
    SearchOptions options;
    int textReads = 0;
    int dictionaryReads = 0;

    const RulesTable& Rules() const override { return rules; }
    bool HasText() const override { return !text.empty(); }
    SearchOptions Options() const override { return options; }
    void ReadText(SearchInput& input) override {
        ++textReads;
        input.text = text;
    }
    std::string ReadDictionary() override {
        ++dictionaryReads;
        return dictionary;
    }
};

struct HeardObserver : SearchObserver {
    int runs = 0;
    void RunBegins(const SearchOptions&) override { ++runs; }
};

}  // namespace

TEST(SearchStart, ARefusedStartReadsNothingAndRunsNothing) {
    struct Case {
        const char* rules;
        const char* text;
        std::optional<StartProblem> refused;
    };
    // The first row lacks both rules and text and expects NoRules, which fixes the order of the
    // two checks. The last row shows that HasText looks only for an empty string, so a single
    // blank starts a run.
    const Case cases[] = {
        {"", "", StartProblem::NoRules},  // rules before text
        {"", "сор", StartProblem::NoRules},
        {"с=c\r\n", "", StartProblem::NoText},
        {"с=c\r\n", " ", std::nullopt},  // blanks are a text
    };
    for (const Case& c : cases) {
        CountingSources sources;
        sources.rules.Strings().SetText(test::W(c.rules));
        sources.text = test::W(c.text);
        // With this option on, a run that starts must read the dictionary as well, so one expected
        // number serves both read counters and the observer's run count below.
        sources.options.onlyNewWords = true;
        HeardObserver observer;
        // The refusal is asked for on its own before the start, on the same sources, so the
        // counters checked below cover both calls.
        EXPECT_EQ(app::SearchStartRefusal(sources), c.refused) << c.rules << "|" << c.text;
        const app::SearchStart start = app::StartSearch(sources, observer);
        EXPECT_EQ(start.refused, c.refused) << c.rules << "|" << c.text;
        const int reads = c.refused ? 0 : 1;
        EXPECT_EQ(sources.textReads, reads);
        EXPECT_EQ(sources.dictionaryReads, reads);
        EXPECT_EQ(observer.runs, reads);
    }
}

TEST(SearchStart, TheRunTakesTheSourcesAndReadsTheDictionaryOnlyToDropKnownWords) {
    for (const bool onlyNew : {false, true}) {
        CountingSources sources;
        // Each rule turns a Cyrillic letter into its Latin look-alike, so "сор" becomes "cop" and
        // "хор" becomes "xop".
        sources.rules.Strings().SetText(test::W("с=c\r\nо=o\r\nр=p\r\nх=x\r\n"));
        sources.text = test::W("сор хор сор");
        sources.dictionary = test::W("cop\r\n");
        sources.options.onlyNewWords = onlyNew;
        HeardObserver observer;
        const app::SearchStart start = app::StartSearch(sources, observer);
        ASSERT_FALSE(start.refused);
        EXPECT_EQ(start.result.end, SearchEnd::Completed);
        EXPECT_EQ(sources.dictionaryReads, onlyNew ? 1 : 0);
        // The text holds "сор" twice, yet "cop" is expected once. With onlyNew set, the
        // dictionary's "cop" removes it and leaves "xop".
        const std::vector<std::string> expected =
            onlyNew ? std::vector<std::string>{"xop"} : std::vector<std::string>{"cop", "xop"};
        EXPECT_EQ(start.result.words, expected) << onlyNew;
    }
}
