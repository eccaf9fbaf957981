#include <gtest/gtest.h>

#include <random>

#include "counts_text.h"
#include "rules_table.h"
#include "cp1251.h"
#include "search_recording_host.h"
#include "search_run.h"
#include "text_ops.h"

using namespace zerkalon;
using test::RecordingHost;
using test::W;

namespace {

std::vector<RuleRow> Rules(std::initializer_list<const char*> utf8Lines) {
    std::vector<RuleRow> rows;
    for (const char* l : utf8Lines) {
        const std::string line = W(l);
        rows.push_back({std::string(RulesTable::KeyOf(line)), std::string(RulesTable::ValueOf(line))});
    }
    return rows;
}

std::vector<std::string> Ws(std::initializer_list<const char*> utf8) {
    std::vector<std::string> v;
    for (const char* s : utf8) v.push_back(W(s));
    return v;
}

// Cyrillic look-alikes used by most cases: а о к е р с т.
std::vector<RuleRow> LookAlikes() { return Rules({"а=a", "о=o", "к=k", "е=e", "р=p", "с=c", "т=t"}); }

RunOutcome RunSearch(RecordingHost& h) { return SearchRun(h).Execute(); }

// The splitting exactly as the stage describes it, in place on the text:
// the expected split text and the (position, maximum) of every report.
struct LiteralSplit {
    std::string text;
    std::vector<std::pair<long long, long long>> reports;
};
LiteralSplit SplitLiterally(std::string t, int stopAfter = -1) {
    LiteralSplit r;
    const std::string delimiters = " \t.,!?:;\"()[]{}*\\/-";
    for (long long i = 1; i <= static_cast<long long>(t.size()); ++i) {
        if (delimiters.find(CharAt(t, i)) == std::string::npos) continue;
        t[static_cast<std::size_t>(i - 1)] = '\r';
        InsertText("\n", t, i + 1);
        r.reports.push_back({i, static_cast<long long>(t.size())});
        if (static_cast<int>(r.reports.size()) == stopAfter) break;
    }
    r.text = t;
    return r;
}

}  // namespace

TEST(StartCheck, RulesAreTestedBeforeTheText) {
    struct Case {
        int ruleLines;
        std::size_t textLength;
        const char* message;
    };
    const Case cases[] = {
        {0, 0, "Правила не загружены!"},
        {0, 5, "Правила не загружены!"},
        {1, 0, "Сначала загрузи текст для анализа!"},
        {1, 1, nullptr},  // a single blank is a text
    };
    for (const Case& c : cases) {
        const auto refusal = CheckStart(c.ruleLines, c.textLength);
        if (!c.message) {
            EXPECT_FALSE(refusal.has_value());
            continue;
        }
        ASSERT_TRUE(refusal.has_value()) << c.ruleLines << " " << c.textLength;
        EXPECT_EQ(refusal->text, W(c.message));
        EXPECT_EQ(refusal->caption, W("Внимание"));
        EXPECT_EQ(refusal->icon, MessageIcon::Information);
    }
}

// One small run with every option on, operation by operation.
TEST(SearchRun, WritesEveryTextInOrder) {
    RecordingHost h;
    h.results = W("Око кот");
    h.options = {3, true, true, true, false};
    h.rules = Rules({"о=o", "к=k", "О=O", "К=K"});
    h.dictionary = "oko\r\n";
    ASSERT_EQ(RunSearch(h), RunOutcome::Completed);

    const char* wait = "L4=Пожалуйста, подождите...";
    std::vector<std::string> expected = Ws({
        "stagemax=6",
        "step=1",
        "L1=Операция: Составление списка слов",
        "L2=Обработано символов:",
        wait,
        "pos=4",
        "max=8",
        "L3=4 из 8",
        "PM",
        "pub1=око\r\nкот",
        "status=Количество строк: 2, Количество символов: 8",
        "PM",
        "step=2",
        "L1=Операция: Удаление дубликатов и упорядочивание по алфавиту",
        "L2=",
        "L3=",
        wait,
        "PM",
        "L1=Операция: Удаление коротких слов",
        "L2=Обработано слов:",
        "PM",
        "pos=0",
        "max=2",
        "L3=0 из 2\r\nУдалено 0 слов",
        wait,
        "PM",
        "pos=1",
        "max=2",
        "L3=1 из 2\r\nУдалено 0 слов",
        wait,
        "PM",
        "pub2=кот\r\nоко\r\n",
        "status=Количество строк: 2, Количество символов: 10",
        "PM",
        "step=3",
        "L1=Операция: Первая буква каждого слова делается заглавной (опция)",
        "L2=Обработано слов:",
        "L3=",
        wait,
        "max=2",
        "PM",
        "pos=0",
        "L3=0 из 2",
        "PM",
        "pos=1",
        "L3=1 из 2",
        "PM",
        "pub3=Кот\r\nОко\r\n",
        "status=Количество строк: 2, Количество символов: 10",
        "PM",
        "step=4",
        "L1=Операция: Удаление слов, не содержащих правильных букв",
        "L2=Обработано слов:",
        "PM",
        // Кот: К and о allowed, т not; Око: all three allowed.
        "pos=0",
        "max=2",
        "L3=0 из 2\r\nУдалено 0 слов",
        wait,
        "PM",
        "L3=0 из 2\r\nУдалено 0 слов",
        wait,
        "PM",
        "pos=0",
        "max=1",
        "L3=0 из 1\r\nУдалено 1 слов",
        wait,
        "PM",
        "L3=0 из 1\r\nУдалено 1 слов",
        wait,
        "PM",
        "L3=0 из 1\r\nУдалено 1 слов",
        wait,
        "PM",
        "pub4=Око\r\n",
        "status=Количество строк: 1, Количество символов: 5",
        "PM",
        "step=5",
        "max=1",
        "L1=Операция: Подстановка латинских символов",
        "L2=Обработано слов:",
        wait,
        "PM",
        "pos=0",
        "L3=0 из 1",
        "PM",
        "pub5=Oko\r\n",
        "status=Количество строк: 1, Количество символов: 5",
        "PM",
        "step=6",
        "L1=Операция: Удаление слов, уже имеющихся в словаре (опция)",
        "L2=Обработано слов:",
        wait,
        "PM",
        "dict",
        "max=1",
        "pos=0",
        "L3=0 из 1",
        "PM",
        "max=0",
        "pub6=",
        "status=Количество строк: 0, Количество символов: 0",
        "PM",
        "pos=0",
        "stagepos=0",
        "L1=Готово, найдено 0 новых слов!",
        "L2=Повторных слов: 1 (удалены)",
        "L3=",
        "L4=Теперь просмотрите список найденных слов, отредактируйте его и нажмите кнопку \"Занести в словарь\"",
        "enable",
    });
    EXPECT_EQ(h.log, expected);
}

TEST(SearchRun, SplittingMatchesTheLiteralInPlaceSplit) {
    const std::string texts[] = {
        W("мама, мыла раму."),
        "a-b/c\\d",
        "\r\n \r\n",
        "x\r y\n\rz",
        "...",
        W("слово"),
        " ",
        // apostrophe, digit, underscore, typographic quotes and dash keep a word whole
        "l'apostrophe 1_2 \xAB" + W("кавычки") + "\xBB \x97 " + W("тире"),
        "(a)[b]{c}*d\"e\tf!g?h:i;j",
    };
    for (const std::string& t : texts) {
        for (int stopAfter : {-1, 1, 2}) {
            RecordingHost h;
            h.results = t;
            h.rules = LookAlikes();
            h.stopTitle = W("Операция: Составление списка слов");
            h.stopAtReport = stopAfter;
            const LiteralSplit expected = SplitLiterally(t, stopAfter);
            RunSearch(h);
            ASSERT_FALSE(h.publications.empty());
            EXPECT_EQ(h.publications[0], expected.text) << t << " stop " << stopAfter;
            std::vector<std::pair<long long, long long>> reports;
            long long pos = -1;
            for (const std::string& e : h.log) {
                if (e.rfind("pub1", 0) == 0) break;
                if (e.rfind("pos=", 0) == 0) pos = std::stoll(e.substr(4));
                if (e.rfind("max=", 0) == 0) reports.push_back({pos, std::stoll(e.substr(4))});
            }
            // The bar starts at 0..100, so a first position beyond 100 shows as 100.
            for (std::size_t k = 0; k < expected.reports.size() && k < reports.size(); ++k) {
                const long long want = k == 0 ? std::min(expected.reports[k].first, 100LL) : expected.reports[k].first;
                EXPECT_EQ(reports[k], std::make_pair(want, expected.reports[k].second)) << t << " report " << k;
            }
            EXPECT_EQ(reports.size(), expected.reports.size()) << t;
        }
    }
}

TEST(SearchRun, ListStagesMainPaths) {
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
        {"к decides between кот and око", "кот око", plain, Rules({"а=a", "о=o"}), "", {}},
        {"а о к: око passes, кот does not", "кот око", plain, Rules({"а=a", "о=o", "к=k"}), "", Ws({"oko"})},
        {"case-insensitive repeats, first form kept",
         "Окоп ОКОП окоп",
         {3, false, false, false, false},
         Rules({"О=O", "к=k", "о=o", "п=n", "К=K", "П=N"}),
         "",
         Ws({"Okon"})},
        {"lower-case pre-pass", "ТОК Кот", {3, false, false, true, false}, LookAlikes(), "", Ws({"kot", "tok"})},
        {"no pre-pass: capitals without rules", "ТОК Кот", plain, LookAlikes(), "", {}},
        {"short words go, a word of exactly the minimum stays",
         "тот то ток токарь",
         {4, false, false, false, false},
         Rules({"т=t", "о=o", "к=k", "а=a", "р=p", "ь=b"}),
         "",
         Ws({"tokapb"})},
        {"capital without a rule is filtered",
         "орех",
         {3, true, false, false, false},
         Rules({"о=o", "р=p", "е=e", "х=x"}),
         "",
         {}},
        {"capital accepted through a value with LatAlso, left as it is",
         "орех",
         {3, true, false, false, true},
         Rules({"о=o", "р=p", "е=e", "х=x", "я=О"}),
         "",
         Ws({"Оpex"})},
        {"two-character key: accepted by the filter, never applied", "шах", plain, Rules({"шш=w", "а=a", "х=x"}), "",
         Ws({"шax"})},
        {"LatAlso: a Latin letter passes unchanged",
         "коt",
         {3, false, false, false, true},
         Rules({"к=k", "о=o", "т=t"}),
         "",
         Ws({"kot"})},
        {"first of two rules with the same key", "ооо", plain, Rules({"о=o", "о=0"}), "", Ws({"ooo"})},
        {"second character of a value is looked up", "ююю", plain, Rules({"ю=Ia", "a=o"}), "", Ws({"IoIoIo"})},
        {"empty value removes the letter, the next is not looked up", "кот", plain, Rules({"к=", "о=o", "т=t"}), "",
         Ws({"оt"})},
        {"words made equal stay side by side",
         "сор cop",
         {3, false, false, false, true},
         Rules({"с=c", "о=o", "р=p"}),
         "",
         Ws({"cop", "cop"})},
        {"dictionary removes case-insensitively",
         "кот ток рот сок",
         {3, false, true, false, false},
         Rules({"к=k", "о=o", "т=t", "р=p", "с=c"}),
         "TOK\r\npot\r\n",
         Ws({"cok", "kot"})},
    };
    for (const Case& c : cases) {
        RecordingHost h;
        h.results = W(c.text);
        h.options = c.options;
        h.rules = c.rules;
        h.dictionary = c.dictionary;
        EXPECT_EQ(RunSearch(h), RunOutcome::Completed) << c.name;
        EXPECT_EQ(h.Words(), c.words) << c.name;
        EXPECT_EQ(h.publications.size(), 6u) << c.name;
        EXPECT_TRUE(h.addEnabled) << c.name;
        EXPECT_EQ(h.item.position, 0);
        EXPECT_EQ(h.stage.position, 0);
    }
}

TEST(SearchRun, CompletionCountsNewAndRepeatedWords) {
    RecordingHost h;
    h.results = W("сетка крест рост торт старт оратор актер сорт кора ракета");
    h.options.UniqOnly = true;
    h.rules = LookAlikes();
    h.dictionary = "kpect\r\nTOPT\r\nopatop\r\n";
    ASSERT_EQ(RunSearch(h), RunOutcome::Completed);
    EXPECT_EQ(h.lines[0], W("Готово, найдено 7 новых слов!"));
    EXPECT_EQ(h.lines[1], W("Повторных слов: 3 (удалены)"));
    EXPECT_EQ(h.stage.max, 5);

    RecordingHost plain;
    plain.results = W("кот\r\nток");
    plain.rules = LookAlikes();
    ASSERT_EQ(RunSearch(plain), RunOutcome::Completed);
    EXPECT_EQ(plain.lines[0], W("Готово, найдено 2 слов!"));
    EXPECT_EQ(plain.lines[1], "");
    EXPECT_EQ(plain.stage.max, 4);
}

TEST(SearchRun, BlanksOnlyGiveAnEmptyListAndNoRuleIsRead) {
    RecordingHost h;
    h.results = "   ";
    h.rules = Rules({""});  // would fail as soon as a letter is examined
    h.options.UpperCase = h.options.UniqOnly = true;
    ASSERT_EQ(RunSearch(h), RunOutcome::Completed);
    EXPECT_EQ(h.publications[0], "\r\n\r\n\r\n");
    EXPECT_EQ(h.publications[1], "");
    EXPECT_EQ(h.lines[0], W("Готово, найдено 0 новых слов!"));
    EXPECT_EQ(h.rulesReads, 0);
    EXPECT_TRUE(h.addEnabled);
}

TEST(SearchRun, FirstWordRemovedReportsIndexMinusOne) {
    RecordingHost h;
    h.results = W("ад кот");
    h.rules = LookAlikes();
    h.stopTitle = W("Операция: Удаление коротких слов");
    h.stopAtReport = 1;
    ASSERT_EQ(RunSearch(h), RunOutcome::Aborted);
    const auto at = std::find(h.log.begin(), h.log.end(), W("L3=-1 из 1\r\nУдалено 1 слов"));
    ASSERT_NE(at, h.log.end());
    EXPECT_EQ(*(at - 2), "pos=0");  // -1 shown as 0
}

// Clearing Proceed at a chosen report of each stage: the abort report, the
// publications that still follow, no completion, and which words were done.
TEST(SearchRun, AbortAtAChosenReportOfEachStage) {
    struct Case {
        const char* title;
        int report;
        std::vector<std::string> lastPublished;  // words of publication 6
    };
    // Sorted list after stage 3: дом кот нос рот сок ток (all of 3 letters).
    const Case cases[] = {
        {"Операция: Составление списка слов", 2, {}},
        {"Операция: Удаление коротких слов", 2, Ws({"ад", "дом", "кот", "нос", "рот", "сок", "ток"})},
        {"Операция: Первая буква каждого слова делается заглавной (опция)", 2,
         Ws({"Ад", "Дом", "кот", "нос", "рот", "сок", "ток"})},
        // Дом is removed (Д), Кот passes with its 3 letter reports; stop inside Кот.
        {"Операция: Удаление слов, не содержащих правильных букв", 2, Ws({"Кот", "Нос", "Рот", "Сок", "Ток"})},
        {"Операция: Подстановка латинских символов", 3, Ws({"Hoc", "Kot", "Pot", "Сок", "Ток"})},
        {"Операция: Удаление слов, уже имеющихся в словаре (опция)", 2, Ws({"Kot", "Pot", "Tok"})},
    };
    for (const Case& c : cases) {
        RecordingHost h;
        h.results = W("ток сок рот нос кот дом ад");
        h.options = {2, true, true, false, false};
        h.rules = Rules({"К=K", "о=o", "т=t", "Н=H", "с=c", "Р=P", "С=C", "Т=T", "к=k"});
        h.dictionary = "hoc\r\npot\r\ncok\r\n";
        h.stopTitle = W(c.title);
        h.stopAtReport = c.report;
        ASSERT_EQ(RunSearch(h), RunOutcome::Aborted) << c.title;
        EXPECT_EQ(h.lines[0], W("Процесс прерван!")) << c.title;
        EXPECT_EQ(h.lines[1], "");
        EXPECT_EQ(h.lines[2], "");
        EXPECT_EQ(h.lines[3], "");
        EXPECT_EQ(h.publications.size(), 6u) << c.title;
        EXPECT_EQ(h.Words(), c.lastPublished) << c.title;
        EXPECT_FALSE(h.addEnabled);
        EXPECT_EQ(h.stage.max, 6);
        EXPECT_EQ(std::count(h.log.begin(), h.log.end(), W("L1=Процесс прерван!")), 1) << c.title;
        // The stage bar steps at stage 7 even after a stop.
        const auto pub5 =
            std::find_if(h.log.begin(), h.log.end(), [](const std::string& e) { return e.rfind("pub5", 0) == 0; });
        EXPECT_EQ(std::count_if(pub5, h.log.end(), [](const std::string& e) { return e.rfind("step=", 0) == 0; }), 1)
            << c.title;
    }
}

TEST(SearchRun, AbortsInStagesSixAndSevenMoveTheItemBarToTheWordCount) {
    for (const char* title :
         {"Операция: Подстановка латинских символов", "Операция: Удаление слов, уже имеющихся в словаре (опция)"}) {
        RecordingHost h;
        h.results = W("кот ток сок рот");
        h.options.UniqOnly = true;
        h.rules = LookAlikes();
        h.stopTitle = W(title);
        h.stopAtReport = 1;
        ASSERT_EQ(RunSearch(h), RunOutcome::Aborted);
        const auto abort = std::find(h.log.begin(), h.log.end(), W("L1=Процесс прерван!"));
        ASSERT_NE(abort, h.log.end());
        EXPECT_EQ(*(abort + 4), "pos=4") << title;
    }
}

TEST(SearchRun, StopNoticedAfterAPublicationEndsTheRunWithTheAbortReport) {
    for (int publication = 1; publication <= 6; ++publication) {
        RecordingHost h;
        h.results = W("кот ток");
        h.rules = LookAlikes();
        h.stopAtPublication = publication;
        ASSERT_EQ(RunSearch(h), RunOutcome::Aborted) << publication;
        EXPECT_EQ(h.publications.size(), 6u);
        EXPECT_EQ(h.lines[0], W("Процесс прерван!")) << publication;
        EXPECT_EQ(h.lines[3], "");
        EXPECT_FALSE(h.addEnabled);
        // No stage begins after the stop.
        const auto pub = std::find_if(h.log.begin(), h.log.end(), [&](const std::string& e) {
            return e.rfind("pub" + std::to_string(publication), 0) == 0;
        });
        EXPECT_EQ(std::count_if(pub, h.log.end(), [](const std::string& e) { return e.rfind("pos=", 0) == 0; }), 0);
    }
}

TEST(SearchRun, EmptyRuleCellTakesTheErrorPath) {
    struct Case {
        const char* name;
        std::vector<RuleRow> rules;
        bool latAlso;
    };
    const Case cases[] = {
        {"only line empty", Rules({""}), false},
        {"rule without a key before the letter's own", Rules({"о=o", "=x", "к=k", "т=t"}), false},
        {"empty value reached with LatAlso", Rules({"о=", "к=k", "т=t"}), true},
    };
    for (const Case& c : cases) {
        RecordingHost h;
        h.results = W("кот");
        h.rules = c.rules;
        h.options.LatAlso = c.latAlso;
        ASSERT_EQ(RunSearch(h), RunOutcome::Failed) << c.name;
        EXPECT_EQ(h.boxes, 1);
        EXPECT_EQ(h.boxText, W("Фигня случилась, батенька! По всей видимости не загружены правила, проверь."));
        EXPECT_EQ(h.boxCaption, W("Ошибка!"));
        EXPECT_EQ(h.boxIcon, MessageIcon::Error);
        EXPECT_EQ(h.publications.size(), 3u) << c.name;  // nothing after publication 3
        EXPECT_EQ(h.lines[0], W("Операция: Удаление слов, не содержащих правильных букв")) << c.name;
        EXPECT_EQ(h.lines[1], W("Обработано слов:"));
        EXPECT_FALSE(h.addEnabled);
        EXPECT_EQ(h.log.back(), "box=" + h.boxCaption + "|" + h.boxText);
    }
}

TEST(SearchRun, EmptyValueNotReachedIsNoError) {
    RecordingHost h;
    h.results = W("кот");
    h.rules = Rules({"к=k", "о=", "т=t", ""});
    ASSERT_EQ(RunSearch(h), RunOutcome::Completed);
    EXPECT_EQ(h.Words(), Ws({"kт"}));  // о removed, т after it passed over
}

TEST(SearchRun, RulesThatExpandForeverEndOnTheErrorPathNamingTheRule) {
    struct Case {
        std::vector<RuleRow> rules;
        const char* named;
    };
    const Case cases[] = {
        {Rules({"о=o", "к=kк", "т=t"}), "к=kк"},
        {Rules({"о=o", "к=kт", "т=tк"}), "к=kт"},  // through another key
        {Rules({"к=xyо", "о=oт", "т=tо"}), "о=oт"},
    };
    for (const Case& c : cases) {
        RecordingHost h;
        h.results = W("кот");
        h.rules = c.rules;
        ASSERT_EQ(RunSearch(h), RunOutcome::Failed);
        EXPECT_EQ(h.boxCaption, W("Ошибка!"));
        EXPECT_EQ(h.boxText, LoopingRuleMessage(W(c.named).substr(0, W(c.named).find('=')),
                                                W(c.named).substr(W(c.named).find('=') + 1)));
        EXPECT_NE(h.boxText.find(W(c.named)), std::string::npos);
        EXPECT_EQ(h.publications.size(), 4u);
        EXPECT_EQ(h.lines[0], W("Операция: Подстановка латинских символов"));
    }
}

TEST(SearchRun, ExpansionsBeyondTheWordLimitEndOnTheErrorPath) {
    // Each letter doubles the next: 2^21 characters from one letter.
    std::vector<RuleRow> rules;
    for (int k = 0; k < 21; ++k)
        rules.push_back({std::string(1, static_cast<char>('A' + k)),
                         std::string("x") + static_cast<char>('B' + k) + static_cast<char>('B' + k)});
    RecordingHost h;
    h.results = "AAA";
    h.rules = rules;
    ASSERT_EQ(RunSearch(h), RunOutcome::Failed);
    EXPECT_EQ(h.boxText, TooLongWordMessage("A", "xBB"));

    h = RecordingHost();  // 2^18: fits, converted in full
    h.results = "AAA";
    rules.resize(17);
    h.rules = rules;
    ASSERT_EQ(RunSearch(h), RunOutcome::Completed);
    ASSERT_EQ(h.Words().size(), 1u);
    EXPECT_EQ(h.Words()[0].size(), 3u * ((1u << 18) - 1));
}

// Any rule set over a small alphabet, against the stage done literally with
// insert and delete on the text; the literal run is cut off where it grows
// without end, and then the run must report a looping rule.
TEST(SearchRun, SubstitutionMatchesTheLiteralLetterByLetterRewrite) {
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

        std::string copy = word;
        bool endless = false;
        for (long long k = 1; k <= static_cast<long long>(copy.size()); ++k) {
            if (copy.size() > 5000) {
                endless = true;
                break;
            }
            for (const RuleRow& r : rules) {
                if (SameBytes(r.key, OneChar(CharAt(copy, k)))) {
                    InsertText(r.value, copy, k);
                    DeleteText(copy, k + static_cast<long long>(r.value.size()), 1);
                    break;
                }
            }
        }
        RecordingHost h;
        h.results = word;
        h.rules = rules;
        const RunOutcome outcome = RunSearch(h);
        if (endless) {
            ++loops;
            EXPECT_EQ(outcome, RunOutcome::Failed) << word;
            EXPECT_NE(h.boxText, RunErrorMessage());
        } else {
            ++converted;
            ASSERT_EQ(outcome, RunOutcome::Completed) << word;
            EXPECT_EQ(h.publications[4], copy + "\r\n") << word;
        }
    }
    EXPECT_GT(loops, 10);
    EXPECT_GT(converted, 100);
}

TEST(CountsText, CountsLinesAsTheStatusLineDoes) {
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
