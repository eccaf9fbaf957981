// The search run on values: the words it finds, its events in order, how it
// stops and why it fails.
#include "engine/search_run.h"

#include <random>

#include <gtest/gtest.h>

#include "engine/rules_table.h"
#include "engine/word_list.h"
#include "tests/support/cp1251.h"
#include "tests/support/literal_search.h"

using namespace zerkalon;
using test::RuleRows;
using test::W;
using test::Ws;

namespace {

std::string JoinLines(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += w + "\r\n";
    return s;
}

// Cyrillic look-alikes used by most cases: а о к е р с т.
std::vector<RuleRow> LookAlikes() { return RuleRows({"а=a", "о=o", "к=k", "е=e", "р=p", "с=c", "т=t"}); }

const char* StageName(SearchStage s) {
    static const char* const names[] = {"split", "sort", "short", "capital", "filter", "subst", "dict"};
    return names[static_cast<int>(s)];
}

// Every event of a run as a line, e.g. "begin filter 2", "item 0/2 -0",
// "advance 0/2 -0", "done 1/2 -0", "pub2", "stopping"; ShouldStop answers
// yes from its `stopAt`-th question on (0: never).
class EventLog : public SearchObserver {
public:
    std::vector<std::string> events;
    std::vector<std::string> publications;
    int stopAt = 0;
    int questions = 0;

    void RunBegins(const SearchOptions& o) override { events.push_back("run " + std::to_string(o.minWordLength)); }
    void StageBegins(SearchStage s, std::int64_t items) override {
        events.push_back(std::string("begin ") + StageName(s) + " " + std::to_string(items));
    }
    void ItemBegins(const ItemProgress& p) override { events.push_back("item " + Str(p)); }
    void ItemAdvances(const ItemProgress& p) override { events.push_back("advance " + Str(p)); }
    void ItemDone(const ItemProgress& p) override { events.push_back("done " + Str(p)); }
    void Published(const Publication& p) override {
        const std::string text = p.Build();
        EXPECT_EQ(p.Counts(), CountText(text)) << "publication " << p.Number();
        EXPECT_EQ(p.Number(), static_cast<int>(publications.size()) + 1);
        if (p.List()) {
            EXPECT_EQ(p.List()->Text(), text);
        }
        publications.push_back(text);
        events.push_back("pub" + std::to_string(p.Number()));
    }
    bool ShouldStop() override { return stopAt != 0 && ++questions >= stopAt; }
    void Stopping() override { events.push_back("stopping"); }

private:
    static std::string Str(const ItemProgress& p) {
        return std::to_string(p.index) + "/" + std::to_string(p.count) + " -" + std::to_string(p.removed);
    }
};

}  // namespace

TEST(CheckStart, RulesAreTestedBeforeTheText) {
    EXPECT_EQ(CheckStart(0, 0), StartProblem::NoRules);
    EXPECT_EQ(CheckStart(0, 5), StartProblem::NoRules);
    EXPECT_EQ(CheckStart(1, 0), StartProblem::NoText);
    EXPECT_EQ(CheckStart(1, 1), std::nullopt);  // a single blank is a text
}

// One small run with every option on, event by event.
TEST(RunSearch, TellsEveryStageAndItemInOrder) {
    EventLog log;
    const SearchResult r =
        RunSearch({W("Око кот"), RuleRows({"о=o", "к=k", "О=O", "К=K"}), "oko\r\n", {3, true, true, true, false}}, log);
    ASSERT_EQ(r.end, SearchEnd::Completed);
    const std::vector<std::string> expected = {
        "run 3",
        "begin split 7",
        "done 4/8 -0",  // the blank's CR LF ends at 4 of 8 characters
        "pub1",
        "begin sort 0",
        "begin short 2",
        "done 0/2 -0",
        "done 1/2 -0",
        "pub2",
        "begin capital 2",
        "done 0/2 -0",
        "done 1/2 -0",
        "pub3",
        "begin filter 2",
        "item 0/2 -0",  // Кот: К and о allowed, т not
        "advance 0/2 -0",
        "advance 0/2 -0",
        "item 0/1 -1",  // Око: all three allowed
        "advance 0/1 -1",
        "advance 0/1 -1",
        "advance 0/1 -1",
        "pub4",
        "begin subst 1",
        "item 0/1 -0",
        "pub5",
        "begin dict 1",
        "item 0/1 -0",
        "done 0/0 -1",
        "pub6",
    };
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(log.publications[0], W("око\r\nкот"));
    EXPECT_EQ(log.publications[4], "Oko\r\n");
    EXPECT_TRUE(r.words.empty());
    EXPECT_EQ(r.found, 0);
    EXPECT_EQ(r.repeats, 1);
    EXPECT_FALSE(r.failure.has_value());
}

TEST(RunSearch, SplittingMatchesTheLiteralInPlaceSplit) {
    for (const std::string& t : test::SplittingTexts()) {
        for (int stopAfter : {-1, 1, 2}) {
            EventLog log;
            log.stopAt = stopAfter > 0 ? stopAfter : 0;
            const test::LiteralSplit expected = test::SplitLiterally(t, stopAfter);
            RunSearch({t, LookAlikes(), "", {}}, log);
            ASSERT_FALSE(log.publications.empty());
            EXPECT_EQ(log.publications[0], expected.text) << t << " stop " << stopAfter;
            std::vector<std::string> reports, want;
            for (const std::string& e : log.events) {
                if (e == "pub1") break;
                if (e.rfind("done ", 0) == 0) reports.push_back(e);
            }
            for (const auto& [position, length] : expected.reports)
                want.push_back("done " + std::to_string(position) + "/" + std::to_string(length) + " -0");
            EXPECT_EQ(reports, want) << t;
        }
    }
}

TEST(RunSearch, ListStagesMainPaths) {
    struct Case {
        const char* name;
        const char* text;
        SearchOptions options;
        std::vector<RuleRow> rules;
        const char* dictionary;
        std::vector<std::string> words;  // the final list
    };
    const SearchOptions plain{};
    const Case cases[] = {
        {"к decides between кот and око", "кот око", plain, RuleRows({"а=a", "о=o"}), "", {}},
        {"а о к: око passes, кот does not", "кот око", plain, RuleRows({"а=a", "о=o", "к=k"}), "", Ws({"oko"})},
        {"case-insensitive repeats, first form kept",
         "Окоп ОКОП окоп",
         {3, false, false, false, false},
         RuleRows({"О=O", "к=k", "о=o", "п=n", "К=K", "П=N"}),
         "",
         Ws({"Okon"})},
        {"lower-case pre-pass", "ТОК Кот", {3, false, false, true, false}, LookAlikes(), "", Ws({"kot", "tok"})},
        {"no pre-pass: capitals without rules", "ТОК Кот", plain, LookAlikes(), "", {}},
        {"short words go, a word of exactly the minimum stays",
         "тот то ток токарь",
         {4, false, false, false, false},
         RuleRows({"т=t", "о=o", "к=k", "а=a", "р=p", "ь=b"}),
         "",
         Ws({"tokapb"})},
        {"capital without a rule is filtered",
         "орех",
         {3, true, false, false, false},
         RuleRows({"о=o", "р=p", "е=e", "х=x"}),
         "",
         {}},
        {"capital accepted through a value with latinAlsoAllowed, left as it is",
         "орех",
         {3, true, false, false, true},
         RuleRows({"о=o", "р=p", "е=e", "х=x", "я=О"}),
         "",
         Ws({"Оpex"})},
        {"two-character key: accepted by the filter, never applied", "шах", plain, RuleRows({"шш=w", "а=a", "х=x"}), "",
         Ws({"шax"})},
        {"latinAlsoAllowed: a Latin letter passes unchanged",
         "коt",
         {3, false, false, false, true},
         RuleRows({"к=k", "о=o", "т=t"}),
         "",
         Ws({"kot"})},
        {"first of two rules with the same key", "ооо", plain, RuleRows({"о=o", "о=0"}), "", Ws({"ooo"})},
        {"second character of a value is looked up", "ююю", plain, RuleRows({"ю=Ia", "a=o"}), "", Ws({"IoIoIo"})},
        {"empty value removes the letter, the next is not looked up", "кот", plain, RuleRows({"к=", "о=o", "т=t"}), "",
         Ws({"оt"})},
        {"words made equal stay side by side",
         "сор cop",
         {3, false, false, false, true},
         RuleRows({"с=c", "о=o", "р=p"}),
         "",
         Ws({"cop", "cop"})},
        {"dictionary removes case-insensitively",
         "кот ток рот сок",
         {3, false, true, false, false},
         RuleRows({"к=k", "о=o", "т=t", "р=p", "с=c"}),
         "TOK\r\npot\r\n",
         Ws({"cok", "kot"})},
    };
    for (const Case& c : cases) {
        EventLog log;
        const SearchResult r = RunSearch({W(c.text), c.rules, c.dictionary, c.options}, log);
        EXPECT_EQ(r.end, SearchEnd::Completed) << c.name;
        EXPECT_EQ(r.words, c.words) << c.name;
        EXPECT_EQ(r.found, static_cast<std::int64_t>(c.words.size())) << c.name;
        EXPECT_EQ(log.publications.size(), 6u) << c.name;
        EXPECT_EQ(log.publications.back(), JoinLines(c.words)) << c.name;
    }
}

TEST(RunSearch, AStopEndsTheStageAndLaterPublicationsStillFollow) {
    // Questions: one per delimiter (3), then before the sorting.
    for (int stopAt = 1; stopAt <= 12; ++stopAt) {
        EventLog log;
        log.stopAt = stopAt;
        const SearchResult r = RunSearch({W("кот ток сок рот"), LookAlikes(), "", {}}, log);
        ASSERT_EQ(r.end, SearchEnd::Stopped) << stopAt;
        EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "stopping"), 1) << stopAt;
        EXPECT_EQ(log.publications.size(), 6u) << stopAt;
        EXPECT_EQ(JoinLines(r.words), log.publications.back()) << stopAt;
        // Nothing begins after the stop.
        const auto stop = std::find(log.events.begin(), log.events.end(), "stopping");
        EXPECT_TRUE(std::none_of(stop, log.events.end(), [](const std::string& e) {
            return e.rfind("begin", 0) == 0 || e.rfind("item", 0) == 0 || e.rfind("done", 0) == 0;
        })) << stopAt;
    }
}

// The sorting has no items but must still hear a stop: an observer that
// says yes only while the sorting is under way (a press of the stop button
// then) ends the run as stopped, with the empty list published and no later
// stage begun.
TEST(RunSearch, AStopDuringTheSortingEndsTheRun) {
    class StopWhileSorting : public EventLog {
    public:
        bool sorting = false;
        int questionsWhileSorting = 0;
        void StageBegins(SearchStage s, std::int64_t items) override {
            sorting = s == SearchStage::Sorting;
            EventLog::StageBegins(s, items);
        }
        bool ShouldStop() override {
            questionsWhileSorting += sorting;
            return sorting;
        }
    };
    // Enough distinct words for thousands of comparisons.
    const std::string letters = W("кторесаб");
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        std::string word;  // i in base 7, letters for digits
        for (int n = i; word.size() < 4 || n > 0; n /= 7) word += letters[static_cast<std::size_t>(n % 7)];
        text += word + ' ';
    }
    StopWhileSorting log;
    const SearchResult r = RunSearch({text, LookAlikes(), "", {}}, log);
    EXPECT_EQ(r.end, SearchEnd::Stopped);
    EXPECT_EQ(log.questionsWhileSorting, 1);  // the first yes ends it
    // The list as the stop left it is published, as after the later stages:
    // every distinct word of the text, in the text's order.
    ASSERT_EQ(r.words.size(), 20000u);
    EXPECT_EQ(r.words.front(), text.substr(0, text.find(' ')));
    EXPECT_EQ(log.publications.size(), 6u);
    const auto sort = std::find(log.events.begin(), log.events.end(), "begin sort 0");
    ASSERT_NE(sort, log.events.end());
    EXPECT_EQ(*std::next(sort), "stopping");
    EXPECT_TRUE(
        std::none_of(sort + 1, log.events.end(), [](const std::string& e) { return e.rfind("begin", 0) == 0; }));
}

TEST(RunSearch, FailuresSayWhichRuleBroke) {
    struct Case {
        const char* name;
        std::vector<RuleRow> rules;
        bool latinAlsoAllowed;
        SearchFailure::Cause cause;
        int ruleIndex;
        int publications;  // made before the failure
    };
    const Case cases[] = {
        {"only line empty", RuleRows({""}), false, SearchFailure::Cause::EmptyKey, 0, 3},
        {"rule without a key before the letter's own", RuleRows({"о=o", "=x", "к=k", "т=t"}), false,
         SearchFailure::Cause::EmptyKey, 1, 3},
        {"looping rule", RuleRows({"о=o", "к=kк", "т=t"}), false, SearchFailure::Cause::LoopingRule, 1, 4},
        {"looping through another key", RuleRows({"о=o", "к=kт", "т=tк"}), false, SearchFailure::Cause::LoopingRule, 1,
         4},
    };
    for (const Case& c : cases) {
        SearchOptions options;
        options.latinAlsoAllowed = c.latinAlsoAllowed;
        EventLog log;
        const SearchResult r = RunSearch({W("кот"), c.rules, "", options}, log);
        ASSERT_EQ(r.end, SearchEnd::Failed) << c.name;
        ASSERT_TRUE(r.failure.has_value());
        EXPECT_EQ(r.failure->cause, c.cause) << c.name;
        EXPECT_EQ(r.failure->ruleIndex, c.ruleIndex) << c.name;
        const RuleRow& rule = c.rules[static_cast<std::size_t>(c.ruleIndex)];
        EXPECT_EQ(r.failure->key, rule.key) << c.name;
        EXPECT_EQ(r.failure->value, rule.value) << c.name;
        EXPECT_EQ(static_cast<int>(log.publications.size()), c.publications) << c.name;
        EXPECT_TRUE(r.words.empty());
    }

    // Each letter doubles the next: 2^21 characters from one letter, named
    // by the rule the word's letter started with.
    std::vector<RuleRow> rules;
    for (int k = 0; k < 21; ++k)
        rules.push_back({std::string(1, static_cast<char>('A' + k)),
                         std::string("x") + static_cast<char>('B' + k) + static_cast<char>('B' + k)});
    EventLog log, again;
    SearchResult r = RunSearch({"AAA", rules, "", {}}, log);
    ASSERT_EQ(r.end, SearchEnd::Failed);
    EXPECT_EQ(r.failure, (SearchFailure{SearchFailure::Cause::TooLongWord, 0, "A", "xBB"}));
    rules.resize(17);  // 2^18: fits, converted in full
    r = RunSearch({"AAA", rules, "", {}}, again);
    ASSERT_EQ(r.end, SearchEnd::Completed);
    ASSERT_EQ(r.words.size(), 1u);
    EXPECT_EQ(r.words[0].size(), 3u * ((1u << 18) - 1));
}

// A rule with an empty value deletes its letter; it accepts no letter of its
// own and never fails the run, with or without latinAlsoAllowed.
TEST(RunSearch, AnEmptyValueNeverFailsTheRun) {
    std::vector<std::vector<std::string>> words;
    for (const bool latinAlsoAllowed : {false, true}) {
        SearchOptions options;
        options.latinAlsoAllowed = latinAlsoAllowed;
        EventLog log;
        const SearchResult r = RunSearch({W("кот ток окно"), RuleRows({"о=", "к=k", "т=t", "н=h"}), "", options}, log);
        ASSERT_EQ(r.end, SearchEnd::Completed) << latinAlsoAllowed;
        EXPECT_EQ(r.words.size(), 3u) << latinAlsoAllowed;
        words.push_back(r.words);
    }
    EXPECT_EQ(words[0], words[1]);  // the text has no Latin letter latinAlsoAllowed could add
}

// The bound on a converted word holds for every word and blames the rule
// whose expansion crossed it: here "к=k" followed by 2 MiB of x, whether
// the word starts with к or reaches it later.
TEST(RunSearch, TheWordLengthBoundBlamesTheRuleThatCrossedIt) {
    const std::vector<RuleRow> rules = {
        {W("к"), "k" + std::string(std::size_t{2} << 20, 'x')}, {W("о"), "o"}, {W("т"), "t"}};
    for (const char* word : {"кот", "ток", "тоооок"}) {
        EventLog log;
        const SearchResult r = RunSearch({W(word), rules, "", {}}, log);
        ASSERT_EQ(r.end, SearchEnd::Failed) << word;
        EXPECT_EQ(r.failure->cause, SearchFailure::Cause::TooLongWord) << word;
        EXPECT_EQ(r.failure->ruleIndex, 0) << word;
    }
    // A word longer than the bound by itself blames no rule: neither when
    // latinAlsoAllowed lets it through with no rule for its letter, nor when a rule
    // of one letter for one letter converts it (that rule grows nothing).
    SearchOptions latinAlsoAllowed;
    latinAlsoAllowed.latinAlsoAllowed = true;
    const std::string overBound(kMaxConvertedWordLength + 1, 'k');
    const std::string cyrillicOverBound(kMaxConvertedWordLength + 1, W("о")[0]);
    const std::string withinBound = std::string(kMaxConvertedWordLength - 1, W("о")[0]) + W("к");
    struct Case {
        const char* name;
        std::string word;
        std::vector<RuleRow> rules;
        SearchOptions options;
        int blamed;
    };
    const Case cases[] = {
        {"Latin letters let through", overBound, RuleRows({"к=k"}), latinAlsoAllowed, -1},
        {"one letter for one", cyrillicOverBound, RuleRows({"о=o"}), {}, -1},
        {"too long by itself, grown by a rule too", W("к") + cyrillicOverBound, RuleRows({"к=kx", "о=o"}), {}, -1},
        // Within the bound until к grew it by one: к is to blame, whether it
        // grows the word at its end or at its start, before a plain "o"
        // crosses the bound.
        {"grown by the last letter's rule", withinBound, RuleRows({"о=o", "к=kx"}), {}, 1},
        {"grown before the crossing",
         W("к") + std::string(kMaxConvertedWordLength - 1, W("о")[0]),
         RuleRows({"о=o", "к=kx"}),
         {},
         1},
    };
    for (const Case& c : cases) {
        EventLog log;
        const SearchResult r = RunSearch({c.word, c.rules, "", c.options}, log);
        ASSERT_EQ(r.end, SearchEnd::Failed) << c.name;
        ASSERT_TRUE(r.failure.has_value()) << c.name;
        EXPECT_EQ(r.failure->cause, SearchFailure::Cause::TooLongWord) << c.name;
        EXPECT_EQ(r.failure->ruleIndex, c.blamed) << c.name;
    }
}

// The letter filter and the substitution on their own, as other conversions
// use them.
TEST(LetterFilter, DecidesEachLetterByTheFirstRuleThatNamesIt) {
    const std::vector<RuleRow> rules = RuleRows({"к=k", "о=", "=z", "т=t"});
    const LetterFilter plain(rules, false), latinAlsoAllowed(rules, true);
    EXPECT_EQ(plain.Of(W("к")[0]), LetterFilter::Verdict::Accept);
    EXPECT_EQ(plain.Of(W("о")[0]), LetterFilter::Verdict::Accept);
    EXPECT_EQ(plain.Of(W("т")[0]), LetterFilter::Verdict::BrokenRule);  // the empty key comes first
    EXPECT_EQ(plain.BrokenRuleOf(W("т")[0]), 2);
    EXPECT_EQ(latinAlsoAllowed.Of('k'), LetterFilter::Verdict::Accept);
    // The empty value accepts no letter; the empty key after it still breaks.
    EXPECT_EQ(latinAlsoAllowed.Of(W("т")[0]), LetterFilter::Verdict::BrokenRule);
    EXPECT_EQ(latinAlsoAllowed.BrokenRuleOf(W("т")[0]), 2);
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const std::optional<bool> literal = test::LetterAllowedLiterally(c, rules, false);
        const LetterFilter::Verdict v = plain.Of(c);
        EXPECT_EQ(v == LetterFilter::Verdict::BrokenRule, !literal.has_value()) << b;
        if (literal) {
            EXPECT_EQ(v == LetterFilter::Verdict::Accept, *literal) << b;
        }
    }
}

// Any rule set over a small alphabet, against the stage done literally with
// insert and delete on the text; the literal run is cut off where it grows
// without end, and then the run must report a looping rule.
TEST(RunSearch, SubstitutionMatchesTheLiteralLetterByLetterRewrite) {
    std::mt19937 rng(20261215);
    const std::string alphabet = "abcd";
    auto randomText = [&](int lo, int hi) {
        std::string s(std::uniform_int_distribution<int>(lo, hi)(rng), ' ');
        for (char& ch : s) ch = std::string("abcdXY")[std::uniform_int_distribution<int>(0, 5)(rng)];
        return s;
    };
    int loops = 0, converted = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<RuleRow> rules;
        for (char k : alphabet) rules.push_back({std::string(1, k), randomText(0, 3)});
        std::shuffle(rules.begin(), rules.end(), rng);
        if (round % 3 == 0) rules.push_back({std::string(1, alphabet[round % 4]), randomText(0, 3)});
        std::string word(std::uniform_int_distribution<int>(3, 6)(rng), ' ');
        for (char& ch : word) ch = alphabet[std::uniform_int_distribution<int>(0, 3)(rng)];

        const std::optional<std::string> literal = test::SubstituteLiterally(word, rules, 5000);
        EventLog log;
        const SearchResult r = RunSearch({word, rules, "", {}}, log);
        if (!literal) {
            ++loops;
            ASSERT_EQ(r.end, SearchEnd::Failed) << word;
            EXPECT_EQ(r.failure->cause, SearchFailure::Cause::LoopingRule) << word;
        } else {
            ++converted;
            ASSERT_EQ(r.end, SearchEnd::Completed) << word;
            EXPECT_EQ(r.words, std::vector<std::string>{*literal}) << word;
        }
        Substitution alone(rules);
        std::string out;
        SearchFailure failure;
        EXPECT_EQ(alone.Convert(word, out, failure), literal.has_value()) << word;
        if (literal) {
            EXPECT_EQ(out, *literal) << word;
        }
    }
    EXPECT_GT(loops, 10);
    EXPECT_GT(converted, 100);
}

TEST(CountText, CountsLinesAsTheStatusLineDoes) {
    struct Case {
        const char* text;
        std::int64_t lines, chars;
    };
    const Case cases[] = {
        {"", 0, 0},        {"a", 1, 1},        {"a\r\n", 1, 3},   {"a\r\nb", 2, 4},
        {"\r\n", 1, 2},    {"\r\n\r\n", 2, 4}, {"a\nb\rc", 1, 5},  // only CR LF pairs break lines
        {"a\r\r\n", 1, 4}, {" ", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountText(c.text), (TextCounts{c.lines, c.chars})) << c.text;
    }
    EXPECT_EQ(CountsText(TextCounts{2, 10}), W("Количество строк: 2, Количество символов: 10"));
}

// A text handed over already split into its distinct lines (as the command
// line's streamed reading does) runs as the text itself: the same events
// and publications after the splitting, the same result; publication 1 is
// the lines.
TEST(RunSearch, ATextGivenSplitRunsAsTheText) {
    std::mt19937 rng(3);
    const std::string pieces[] = {W("кот"),  W("Кот"), W("КОТ"), W("ок"), W("сок"), W("рот"), W("ёж"),
                                  W("торс"), W(" "),   ",",      "\r\n",  "\n",     "-",      "cop"};
    for (int round = 0; round < 64; ++round) {
        std::string text;
        for (int k = 1 + rng() % 30; k > 0; --k) text += pieces[rng() % std::size(pieces)];
        SearchOptions o;
        o.minWordLength = static_cast<int>(rng() % 4);
        o.upperCase = round & 1;
        o.lowerCase = round & 2;
        o.onlyNewWords = round & 4;
        o.latinAlsoAllowed = round & 8;
        const std::vector<RuleRow> rules = round & 16 ? LookAlikes() : RuleRows({"к=k", "о=o", "т=t", "К=K", "с=c"});
        const std::string dictionary = W("сок\r\nKOT\r\n");

        EventLog fromText;
        const SearchResult a = RunSearch({text, rules, dictionary, o}, fromText);
        SearchInput split{"ignored", rules, dictionary, o};
        split.splitText.emplace();
        for (const std::string& line : test::DistinctWordsLiterally(text)) split.splitText->Add(line);
        EventLog fromLines;
        const SearchResult b = RunSearch(split, fromLines);

        EXPECT_EQ(b.end, a.end) << round;
        EXPECT_EQ(b.words, a.words) << round;
        EXPECT_EQ(b.found, a.found) << round;
        EXPECT_EQ(b.repeats, a.repeats) << round;
        // A run fails (an empty word reaching the capitalising) with fewer.
        ASSERT_EQ(fromLines.publications.size(), fromText.publications.size()) << round;
        EXPECT_EQ(std::vector(fromLines.publications.begin() + 1, fromLines.publications.end()),
                  std::vector(fromText.publications.begin() + 1, fromText.publications.end()))
            << round;
        // The splitting stage's items are the text's; what follows is the same.
        const auto afterSplit = [](const EventLog& log) {
            return std::vector(std::find(log.events.begin(), log.events.end(), "pub1"), log.events.end());
        };
        EXPECT_EQ(afterSplit(fromLines), afterSplit(fromText)) << round;
        std::string lines;
        for (const std::string& line : test::DistinctWordsLiterally(text, o.lowerCase)) lines += line + "\r\n";
        if (!o.lowerCase) {
            EXPECT_EQ(fromLines.publications[0], lines) << round;
        }
    }
}
