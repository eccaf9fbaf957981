// The progress window's writes for whole search runs: the exact sequence of
// a run, the abort report at any stage, the summary and the error box.
#include <algorithm>

#include <gtest/gtest.h>

#include "app/run_texts.h"
#include "engine/rules_table.h"
#include "tests/progress/recording_window.h"
#include "tests/support/cp1251.h"
#include "tests/support/literal_search.h"

using namespace zerkalon;
using test::RuleRows;
using test::SplitLiterally;
using test::W;
using test::Ws;
using LiteralSplit = test::LiteralSplit;
using RecordingHost = test::RecordingWindow;

namespace {

// Cyrillic look-alikes used by most cases: а о к е р с т.
std::vector<RuleRow> LookAlikes() { return RuleRows({"а=a", "о=o", "к=k", "е=e", "р=p", "с=c", "т=t"}); }

// Runs with the splitting's reports unthinned; the SplitReportThinner test at the end calls
// Run(true) for the thinned kind.
SearchEnd RunSearch(RecordingHost& h) { return h.Run(); }

}  // namespace

// With neither rules nor text the rules' message wins, so the order of the two tests is visible to
// the user and is fixed here.
TEST(StartRefusal, RulesAreTestedBeforeTheText) {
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
        const auto problem = CheckStart(c.ruleLines, c.textLength);
        // A null message marks a start that is allowed. The loop goes on at once because the lines
        // below read the problem, which is then absent.
        if (!c.message) {
            EXPECT_FALSE(problem.has_value());
            continue;
        }
        ASSERT_TRUE(problem.has_value()) << c.ruleLines << " " << c.textLength;
        EXPECT_EQ(StartRefusalText(*problem), W(c.message));
    }
    EXPECT_EQ(StartRefusalCaption(), W("Внимание"));
}

// One small run with every option on, operation by operation.
TEST(ProgressPresenter, WritesEveryTextInOrder) {
    RecordingHost h;
    // Traced: "Око кот" is lower-cased and sorted to кот, око, then capitalised. Кот falls because
    // т has no rule, Око becomes Oko, and the dictionary's "oko" removes it, so the run ends with
    // 0 new words and 1 repeated. The rules need О and К besides о and к because letters are
    // checked after capitalising.
    h.source = W("Око кот");
    h.options = {3, true, true, true, false};
    h.rules = RuleRows({"о=o", "к=k", "О=O", "К=K"});
    h.dictionary = "oko\r\n";
    ASSERT_EQ(RunSearch(h), SearchEnd::Completed);

    const char* wait = "L4=Пожалуйста, подождите...";
    // Splitting reports at a delimiter: the blank is character 4 of 7, and the last word, with
    // none after it, gives no report. In step 4 a letter that passes gives a report and a failing
    // one does not: К and о give two against 2 words, then the three letters of Око give three
    // against 1 word. The status counts line breaks as two characters, so "око\r\nкот" has 8, and
    // 10 once the last word also ends in a break.
    std::vector<std::string> expected = Ws({
        "stagemax=6",
        "step=1",
        "L1=Операция: Составление списка слов",
        "L2=Обработано символов:",
        wait,
        "pos=4",
        "max=7",
        "L3=4 из 7",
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
    // The logs are compared whole, so an extra, missing or reordered write fails, even where the
    // window would end up looking the same.
    EXPECT_EQ(h.log, expected);
}

TEST(ProgressPresenter, SplittingMatchesTheLiteralInPlaceSplit) {
    for (const std::string& t : test::SplittingTexts()) {
        // -1 lets the splitting run through; 1 and 2 stop it at that report, so a partly split
        // text is compared as well.
        for (int stopAfter : {-1, 1, 2}) {
            RecordingHost h;
            h.source = t;
            h.rules = LookAlikes();
            // Reports are counted only under this title, so the stop cannot fall into a later
            // stage.
            h.stopTitle = W("Операция: Составление списка слов");
            h.stopAtReport = stopAfter;
            const LiteralSplit expected = SplitLiterally(t, stopAfter);
            RunSearch(h);
            ASSERT_FALSE(h.publications.empty());
            EXPECT_EQ(h.publications[0], expected.text) << t << " stop " << stopAfter;
            std::vector<std::pair<long long, long long>> reports;
            long long pos = -1;
            for (const std::string& e : h.log) {
                // rfind with position 0 is a test for a prefix, so "stagepos=" and "stagemax=" are
                // not taken for "pos=" and "max=". Reading ends at the first publication, which
                // closes the splitting.
                if (e.rfind("pub1", 0) == 0) break;
                if (e.rfind("pos=", 0) == 0) pos = std::stoll(e.substr(4));
                // In a report the position is written before the maximum, so the max= entry
                // completes the pair. pos keeps its last value in case a report does not write it
                // again.
                if (e.rfind("max=", 0) == 0) reports.push_back({pos, std::stoll(e.substr(4))});
            }
            // The window counts the text's characters read (up to and
            // including the delimiter) against the text's length, fixed; the
            // literal split counts its own growing text. The bar starts at
            // 0..100, so a first position beyond 100 shows as 100.
            const auto length = static_cast<long long>(t.size());
            // The loop runs to the shorter list to keep the indexes in range; the size check after
            // it catches a missing or extra report.
            for (std::size_t k = 0; k < expected.reports.size() && k < reports.size(); ++k) {
                const auto [index, count] = expected.reports[k];
                // count - length is how much the literal text has grown so far. Taking it off
                // gives the index in the source, and 1 more includes the delimiter: index 4 at
                // count 8, for a source of 7, gives 4 - 1 + 1 = 4, the "4 из 7" of the test above.
                const long long read = index - (count - length) + 1;
                const long long want = k == 0 ? std::min(read, 100LL) : read;
                EXPECT_EQ(reports[k], std::make_pair(want, length)) << t << " report " << k;
            }
            EXPECT_EQ(reports.size(), expected.reports.size()) << t;
        }
    }
}

TEST(ProgressPresenter, CompletionCountsNewAndRepeatedWords) {
    RecordingHost h;
    h.source = W("сетка крест рост торт старт оратор актер сорт кора ракета");
    h.options.onlyNewWords = true;
    h.rules = LookAlikes();
    // Of the ten words, крест, торт and оратор convert to dictionary words, TOPT matching although
    // its case differs. That leaves 7 new and 3 repeated.
    h.dictionary = "kpect\r\nTOPT\r\nopatop\r\n";
    ASSERT_EQ(RunSearch(h), SearchEnd::Completed);
    EXPECT_EQ(h.lines[0], W("Готово, найдено 7 новых слов!"));
    EXPECT_EQ(h.lines[1], W("Повторных слов: 3 (удалены)"));
    // Four stages run in any case, and the dictionary check adds a fifth. The run below without it
    // has 4, and its closing line drops the word "новых" and the count of repeats.
    EXPECT_EQ(h.stage.max, 5);

    RecordingHost plain;
    plain.source = W("кот\r\nток");
    plain.rules = LookAlikes();
    ASSERT_EQ(RunSearch(plain), SearchEnd::Completed);
    EXPECT_EQ(plain.lines[0], W("Готово, найдено 2 слов!"));
    EXPECT_EQ(plain.lines[1], "");
    EXPECT_EQ(plain.stage.max, 4);
}

TEST(ProgressPresenter, BlanksOnlyGiveAnEmptyListAndNoRuleIsRead) {
    RecordingHost h;
    h.source = "   ";
    h.rules = RuleRows({""});  // would fail as soon as a letter is examined
    h.options.upperCase = h.options.onlyNewWords = true;
    ASSERT_EQ(RunSearch(h), SearchEnd::Completed);
    // A blank is replaced by a line break where it stands, so three blanks give three empty lines.
    // The next publication drops them, and with no word left no letter is looked up in the broken
    // rule.
    EXPECT_EQ(h.publications[0], "\r\n\r\n\r\n");
    EXPECT_EQ(h.publications[1], "");
    EXPECT_EQ(h.lines[0], W("Готово, найдено 0 новых слов!"));
    // An empty list still counts as a completed run, so the add button is enabled.
    EXPECT_TRUE(h.addEnabled);
}

TEST(ProgressPresenter, FirstWordRemovedReportsIndexMinusOne) {
    RecordingHost h;
    // After sorting, "ад" stands at index 0 and is too short. Removing it steps the index back so
    // that "кот", which moves into its place, is not skipped; the report made at that moment reads
    // -1 из 1.
    h.source = W("ад кот");
    h.rules = LookAlikes();
    h.stopTitle = W("Операция: Удаление коротких слов");
    h.stopAtReport = 1;
    ASSERT_EQ(RunSearch(h), SearchEnd::Stopped);
    const auto at = std::find(h.log.begin(), h.log.end(), W("L3=-1 из 1\r\nУдалено 1 слов"));
    ASSERT_NE(at, h.log.end());
    // A report writes pos, max and L3 in this order, so the bar's position is two entries before
    // the counter line.
    EXPECT_EQ(*(at - 2), "pos=0");  // -1 shown as 0
}

// A stop pressed at a chosen report of each stage: the abort report, the
// publications that still follow, no completion, and which words were done.
TEST(ProgressPresenter, AbortAtAChosenReportOfEachStage) {
    // The report is counted from 1 within the named stage. The reported word is still finished
    // before the stop takes effect: at report 2 of the capitalising stage both Ад and Дом are
    // capitalised, and at report 3 of the substitution three words are converted.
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
    // The last case traced: the converted list is Cok, Hoc, Kot, Pot, Tok. Reports 1 and 2 remove
    // Cok and Hoc, which are in the dictionary; Pot is in it too, but comes after the stop and
    // stays in the list.
    for (const Case& c : cases) {
        RecordingHost h;
        h.source = W("ток сок рот нос кот дом ад");
        // The minimum of 2 keeps "ад" through the removal of short words, so it can appear in the
        // first results and fall only at the letter check.
        h.options = {2, true, true, false, false};
        // Capitals and small letters both need rules, since the words arrive capitalised. А, Д, д
        // and м have none, which is why Ад and Дом drop out.
        h.rules = RuleRows({"К=K", "о=o", "т=t", "Н=H", "с=c", "Р=P", "С=C", "Т=T", "к=k"});
        h.dictionary = "hoc\r\npot\r\ncok\r\n";
        h.stopTitle = W(c.title);
        h.stopAtReport = c.report;
        ASSERT_EQ(RunSearch(h), SearchEnd::Stopped) << c.title;
        EXPECT_EQ(h.lines[0], W("Процесс прерван!")) << c.title;
        EXPECT_EQ(h.lines[1], "");
        EXPECT_EQ(h.lines[2], "");
        EXPECT_EQ(h.lines[3], W("Исходный текст можно вернуть: Ctrl+Z")) << "the replaced text is one Undo away";
        // A stop ends the work but not the publications: the remaining ones follow with the list
        // as it stands, so the count is 6 wherever the stop came.
        EXPECT_EQ(h.publications.size(), 6u) << c.title;
        EXPECT_EQ(h.Words(), c.lastPublished) << c.title;
        EXPECT_FALSE(h.addEnabled);
        EXPECT_EQ(h.stage.max, 6);
        // The stages passed through after the stop must not write the abort report again.
        EXPECT_EQ(std::count(h.log.begin(), h.log.end(), W("L1=Процесс прерван!")), 1) << c.title;
        // The stage bar steps at stage 7 even after a stop.
        const auto pub5 =
            std::find_if(h.log.begin(), h.log.end(), [](const std::string& e) { return e.rfind("pub5", 0) == 0; });
        EXPECT_EQ(std::count_if(pub5, h.log.end(), [](const std::string& e) { return e.rfind("step=", 0) == 0; }), 1)
            << c.title;
    }
}

TEST(ProgressPresenter, AbortsInStagesSixAndSevenMoveTheItemBarToTheWordCount) {
    for (const char* title :
         {"Операция: Подстановка латинских символов", "Операция: Удаление слов, уже имеющихся в словаре (опция)"}) {
        RecordingHost h;
        h.source = W("кот ток сок рот");
        // Needed for the second title: without this option the dictionary stage does not run and
        // the stop would not be reached.
        h.options.onlyNewWords = true;
        h.rules = LookAlikes();
        h.stopTitle = W(title);
        h.stopAtReport = 1;
        ASSERT_EQ(RunSearch(h), SearchEnd::Stopped);
        const auto abort = std::find(h.log.begin(), h.log.end(), W("L1=Процесс прерван!"));
        ASSERT_NE(abort, h.log.end());
        // The abort report writes its four lines L1 to L4 first, so the entry four further on is
        // the bar. It shows 4, the number of words, although the stop came at the first report.
        EXPECT_EQ(*(abort + 4), "pos=4") << title;
    }
}

TEST(ProgressPresenter, StopNoticedAfterAPublicationEndsTheRunWithTheAbortReport) {
    // Covers publication 6 too, after which no stage is left: a stop noticed there still turns a
    // finished run into a stopped one. Both optional stages are off here, yet six publications are
    // made.
    for (int publication = 1; publication <= 6; ++publication) {
        RecordingHost h;
        h.source = W("кот ток");
        h.rules = LookAlikes();
        h.stopAtPublication = publication;
        ASSERT_EQ(RunSearch(h), SearchEnd::Stopped) << publication;
        EXPECT_EQ(h.publications.size(), 6u);
        EXPECT_EQ(h.lines[0], W("Процесс прерван!")) << publication;
        EXPECT_EQ(h.lines[3], W("Исходный текст можно вернуть: Ctrl+Z"));
        EXPECT_FALSE(h.addEnabled);
        // No stage begins after the stop.
        const auto pub = std::find_if(h.log.begin(), h.log.end(), [&](const std::string& e) {
            return e.rfind("pub" + std::to_string(publication), 0) == 0;
        });
        // Stages with items move the item bar, so no "pos=" after the publication means none was
        // begun. The stage bar's "stagepos=" is not counted, since only the start of an entry is
        // compared.
        EXPECT_EQ(std::count_if(pub, h.log.end(), [](const std::string& e) { return e.rfind("pos=", 0) == 0; }), 0);
    }
}

TEST(ProgressPresenter, EmptyRuleCellTakesTheErrorPath) {
    struct Case {
        const char* name;
        std::vector<RuleRow> rules;
        bool latinAlsoAllowed;
        const char* ruleLine;  // the second line of the box
    };
    // Rules are searched from the top, so a row without a key fails only when the search gets that
    // far. For "кот" with о=o, =x, к=k the first letter к passes row 1 and meets the bad row 2
    // before its own rule in row 3. In the third case the values are searched as well, but the
    // empty value in row 1 matches nothing, so row 2 is again the one named.
    const Case cases[] = {
        {"only line empty", RuleRows({""}), false, "Правило в строке 1: \"=\""},
        {"rule without a key before the letter's own", RuleRows({"о=o", "=x", "к=k", "т=t"}), false,
         "Правило в строке 2: \"=x\""},
        {"with latinAlsoAllowed, an empty value before it accepts nothing", RuleRows({"о=", "=x", "к=k", "т=t"}), true,
         "Правило в строке 2: \"=x\""},
    };
    for (const Case& c : cases) {
        RecordingHost h;
        h.source = W("кот");
        h.rules = c.rules;
        h.options.latinAlsoAllowed = c.latinAlsoAllowed;
        ASSERT_EQ(RunSearch(h), SearchEnd::Failed) << c.name;
        EXPECT_EQ(h.boxes, 1);
        EXPECT_EQ(h.boxText,
                  W("Фигня случилась, батенька! По всей видимости не загружены правила, проверь.\n") + W(c.ruleLine))
            << c.name;
        EXPECT_EQ(h.boxCaption, W("Ошибка!"));
        EXPECT_EQ(h.publications.size(), 3u) << c.name;  // nothing after publication 3
        // A failure does not write the abort report: the window keeps the title of the stage that
        // failed, and the box is the last thing logged.
        EXPECT_EQ(h.lines[0], W("Операция: Удаление слов, не содержащих правильных букв")) << c.name;
        EXPECT_EQ(h.lines[1], W("Обработано слов:"));
        EXPECT_FALSE(h.addEnabled);
        EXPECT_EQ(h.log.back(), "box=" + h.boxCaption + "|" + h.boxText);
    }
}

TEST(ProgressPresenter, EmptyValueNotReachedIsNoError) {
    RecordingHost h;
    h.source = W("кот");
    // The last row is empty, but к, о and т are found above it, so the search does not reach it.
    // Moved to the top, it would fail the run, as in the test before.
    h.rules = RuleRows({"к=k", "о=", "т=t", ""});
    ASSERT_EQ(RunSearch(h), SearchEnd::Completed);
    // Replacing о at index 1 with nothing moves т from index 2 to 1, while the conversion goes on
    // at index 2, past the end. The word is therefore left as "kт".
    EXPECT_EQ(h.Words(), Ws({"kт"}));  // о removed, т after it passed over
    // Nor when latinAlsoAllowed reads the values: an empty one accepts no letter.
    RecordingHost lat;
    lat.source = W("кот");
    // The empty value stands first, so looking up к has to read past it.
    lat.rules = RuleRows({"о=", "к=k", "т=t"});
    lat.options.latinAlsoAllowed = true;
    ASSERT_EQ(RunSearch(lat), SearchEnd::Completed);
    EXPECT_EQ(lat.boxes, 0);
}

TEST(ProgressPresenter, RulesThatExpandForeverEndOnTheErrorPathNamingTheRule) {
    struct Case {
        std::vector<RuleRow> rules;
        const char* named;
        int line;
    };
    const Case cases[] = {
        {RuleRows({"о=o", "к=kк", "т=t"}), "к=kк", 2},
        {RuleRows({"о=o", "к=kт", "т=tк"}), "к=kт", 2},  // through another key
        {RuleRows({"к=xyо", "о=oт", "т=tо"}), "о=oт", 2},
    };
    for (const Case& c : cases) {
        RecordingHost h;
        h.source = W("кот");
        h.rules = c.rules;
        ASSERT_EQ(RunSearch(h), SearchEnd::Failed);
        EXPECT_EQ(h.boxCaption, W("Ошибка!"));
        EXPECT_EQ(h.boxText, W("Правило \"") + W(c.named) +
                                 W("\" зацикливается: подстановка снова и снова приводит к той же букве. "
                                   "Исправь правила.\nПравило в строке ") +
                                 std::to_string(c.line) + ": \"" + W(c.named) + "\"");
        EXPECT_NE(h.boxText.find(W(c.named)), std::string::npos);
        EXPECT_EQ(h.publications.size(), 4u);
        EXPECT_EQ(h.lines[0], W("Операция: Подстановка латинских символов"));
    }
}

TEST(ProgressPresenter, ExpansionsBeyondTheWordLimitEndOnTheErrorPath) {
    // Each letter doubles the next: 2^21 characters from one letter.
    std::vector<RuleRow> rules;
    // The leading x takes the place that is not examined again, so both copies of the next letter
    // are replaced in turn. The error names the rule the growth started from, A in row 1, not the
    // one in use when the limit was passed.
    for (int k = 0; k < 21; ++k)
        rules.push_back({std::string(1, static_cast<char>('A' + k)),
                         std::string("x") + static_cast<char>('B' + k) + static_cast<char>('B' + k)});
    RecordingHost h;
    h.source = "AAA";
    h.rules = rules;
    ASSERT_EQ(RunSearch(h), SearchEnd::Failed);
    EXPECT_EQ(h.boxText, W("Правило \"A=xBB\" даёт слишком длинное слово (больше 1048576 символов). "
                           "Исправь правила.\nПравило в строке 1: \"A=xBB\""));

    h = RecordingHost();  // 2^18: fits, converted in full
    h.source = "AAA";
    // Keeps the rows for A to Q; R then has no rule and ends the growth.
    rules.resize(17);
    h.rules = rules;
    ASSERT_EQ(RunSearch(h), SearchEnd::Completed);
    ASSERT_EQ(h.Words().size(), 1u);
    // A letter expands to an x and two expansions of the next letter. With R counting 1, Q gives 1
    // + 2 * 1 = 3, P gives 7, and A, 17 rows up, gives 2^18 - 1. Three of them make 786429
    // characters, under the limit of 1048576.
    EXPECT_EQ(h.Words()[0].size(), 3u * ((1u << 18) - 1));
}

// The progress window hears the run through a SplitReportThinner: it passes
// on only some of the splitting's reports, but whatever stops the run where,
// the window ends as it would with every report, and its writes outside the
// splitting's reports are the same.
TEST(SplitReportThinner, LeavesTheWindowAsEveryReportWould) {
    constexpr int every = SplitReportThinner::kEvery;
    std::string many;
    for (int i = 0; many.size() < 3000; ++i) many += W(i % 3 ? "кот, " : "сок.\r\n");
    // The texts differ in how many reports they give: one delimiter, a long run of blanks with no
    // words between them, and many words with mixed delimiters and line breaks.
    const std::string texts[] = {W("кот ток"), W("кот") + std::string(500, ' '), many};
    const std::string splitTitle = W("Операция: Составление списка слов");
    // The log with the splitting's item reports taken out, and those reports.
    const auto separate = [&](const std::vector<std::string>& log) {
        std::pair<std::vector<std::string>, std::vector<std::string>> parts;
        bool inSplit = false;
        for (const std::string& e : log) {
            if (e == "L1=" + splitTitle) inSplit = true;
            // The flag is cleared before the entry is sorted, so the publication, or the next
            // title when a stop comes first, falls into the part that must match exactly. "PM"
            // counts as a report only inside the splitting; elsewhere it is compared.
            if (e.rfind("pub1=", 0) == 0 || (e.rfind("L1=", 0) == 0 && e != "L1=" + splitTitle)) inSplit = false;
            const bool report =
                e.rfind("pos=", 0) == 0 || e.rfind("max=", 0) == 0 || e.rfind("L3=", 0) == 0 || e == "PM";
            (inSplit && report ? parts.second : parts.first).push_back(e);
        }
        return parts;
    };
    for (const std::string& text : texts) {
        // Stops inside the thinned run's k-th report: the same item as the
        // full run's ((k - 1) * every + 1)-th; 0: no stop.
        for (int k : {0, 1, 2, 3, 20}) {
            RecordingHost full, thinned;
            for (RecordingHost* h : {&full, &thinned}) {
                h->source = text;
                h->rules = LookAlikes();
                h->stopTitle = splitTitle;
            }
            // The thinner passes on the first report and then one in every kEvery, so its second
            // is number every + 1 of the full run. Both runs must stop at the same item, or their
            // texts would differ for that reason alone. "кот ток" has one delimiter, so for k of 2
            // and more neither run is stopped.
            full.stopAtReport = k == 0 ? 0 : (k - 1) * every + 1;
            thinned.stopAtReport = k;
            const SearchEnd fullEnd = full.Run(), thinnedEnd = thinned.Run(true);
            SCOPED_TRACE(std::to_string(text.size()) + " bytes, stop in report " + std::to_string(k));
            EXPECT_EQ(thinnedEnd, fullEnd);
            for (int line = 0; line < 4; ++line) EXPECT_EQ(thinned.lines[line], full.lines[line]);
            // The final position must agree even if the last item's report was one the thinner
            // held back.
            EXPECT_EQ(thinned.item.position, full.item.position);
            EXPECT_EQ(thinned.item.max, full.item.max);
            EXPECT_EQ(thinned.stage.position, full.stage.position);
            EXPECT_EQ(thinned.publications, full.publications);
            EXPECT_EQ(thinned.status, full.status);
            const auto fullParts = separate(full.log), thinnedParts = separate(thinned.log);
            // Outside the splitting's own reports thinning may change nothing, not even the order
            // of the writes.
            EXPECT_EQ(thinnedParts.first, fullParts.first);
            // The reports passed on are some of the full run's, in order, the
            // first and the last among them; far fewer on a long text.
            const auto counters = [](const std::vector<std::string>& reports) {
                std::vector<std::string> out;
                for (const std::string& e : reports)
                    if (e.rfind("L3=", 0) == 0) out.push_back(e);
                return out;
            };
            const std::vector<std::string> fullCounters = counters(fullParts.second),
                                           thinnedCounters = counters(thinnedParts.second);
            // front and back need at least one entry, so an empty list has to end the test here.
            ASSERT_FALSE(thinnedCounters.empty());
            EXPECT_EQ(thinnedCounters.front(), fullCounters.front());
            EXPECT_EQ(thinnedCounters.back(), fullCounters.back());
            auto at = fullCounters.begin();
            for (const std::string& c : thinnedCounters) {
                // The search resumes from the previous match, not from the start, so a counter
                // that is out of order, or that the full run did not write, is not found.
                at = std::find(at, fullCounters.end(), c);
                ASSERT_NE(at, fullCounters.end()) << c;
            }
            // Only the long text run to its end gives enough reports to show the saving; the
            // shorter texts and early stops may pass on most of theirs.
            if (text == many && k == 0) {
                // Comparing with every / 2 and not with every leaves room for the reports passed
                // on besides the regular ones, such as the last.
                EXPECT_LT(thinnedCounters.size() * (every / 2), fullCounters.size());
            }
        }
    }
}
