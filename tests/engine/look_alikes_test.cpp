// Mirror, restore and detect over whole texts.
#include "engine/look_alikes.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/russian_text.h"
#include "engine/search_run.h"
#include "engine/word_breaks.h"
#include "tests/support/cp1251.h"

namespace zerkalon {
namespace {

using test::W;

// Rules written as UTF-8 "key=value" lines.
std::vector<RuleRow> Rules(std::initializer_list<const char*> lines) {
    std::vector<RuleRow> rows;
    for (const char* line : lines) {
        const std::string s = W(line);
        // The first '=' divides key from value, and either side may be empty: "ь=" gives an empty
        // value, "=x" an empty key, and both are used by tests below. Each line must hold an '='.
        // Without one, find returns npos, eq + 1 wraps to 0, and the whole line would become both
        // key and value.
        const std::size_t eq = s.find('=');
        rows.push_back({s.substr(0, eq), s.substr(eq + 1)});
    }
    return rows;
}

// The table is uneven on purpose of the cases built on it. К is its one capital, so Кот can be
// mirrored to Kot while КОТ stays, О and Т having no rule. The values "bl" and "b" begin alike, so
// restoring has to choose between ы and ь wherever it meets a b.
const std::vector<RuleRow> kKot = Rules({"а=a", "о=o", "к=k", "т=t", "К=K", "ы=bl", "ь=b"});

// The one-letter look-alikes of the default rules, values shared by case
// pairs (в=B, В=B) included.
const std::vector<RuleRow> kDefaultLike =
    Rules({"а=a", "в=B", "е=e", "к=k", "м=M", "н=H", "о=o", "р=p", "с=c", "т=T", "у=y", "х=x",
           "А=A", "В=B", "Е=E", "К=K", "М=M", "Н=H", "О=O", "Р=P", "С=C", "Т=T", "У=Y", "Х=X"});

// The rules of a round trip: distinct Latin letters as values, the two
// cases of a letter given the two cases of one Latin letter (the dictionary
// keeps one case form of each word and is searched with case ignored).
const std::vector<RuleRow> kRoundTripRules =
    Rules({"а=a", "е=e", "о=o", "р=p", "с=c", "у=y", "х=x", "к=k", "м=m", "н=n", "т=t", "в=v",
           "А=A", "Е=E", "О=O", "Р=P", "С=C", "У=Y", "Х=X", "К=K", "М=M", "Н=N", "Т=T", "В=V"});

// One row of the mirror table. The last two members have defaults, so a row that needs neither
// special options nor a dictionary ends after the expected text. The rows are filled by position,
// so the order of the members matters.
struct MirrorCase {
    const char* name;
    std::vector<RuleRow> rules;
    std::string text;
    std::string expected;
    MirrorOptions options = {};
    std::string dictionary = {};
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of MirrorCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }

class MirrorTable : public ::testing::TestWithParam<MirrorCase> {};

// The body runs once for each row of the Definitions table. A row without a dictionary gets an
// empty WordSet, which makes no difference unless its options ask for known words alone.
TEST_P(MirrorTable, RewritesExactlyTheCoveredWords) {
    const MirrorCase& c = GetParam();
    const WordSet dictionary(c.dictionary);
    const RewriteResult r = MirrorText(c.text, c.rules, dictionary, c.options);
    // A failed rewriting leaves an empty text, so stopping here reports the failure itself and not
    // a misleading difference between texts.
    ASSERT_TRUE(r.ok()) << c.name;
    EXPECT_EQ(r.text, c.expected) << c.name;
}

// The three fields go by position: the shortest length that is mirrored, whether Latin letters are
// accepted inside a word, and whether the Latin form must be in the dictionary. Min(1) turns "ток
// то т" into "tok to t", where the default leaves the two shorter words alone.
MirrorOptions Min(std::int16_t n) { return {n, false, false}; }
MirrorOptions LatAlso() { return {3, true, false}; }
MirrorOptions KnownOnly() { return {3, false, true}; }

// Two rows are worth tracing. With ж=>|к the word жок first becomes ">|кок"; the к that came from
// the value is then looked up in its turn, which gives ">|kok". With ь= the word коьтк gives k and
// o, loses its ь, and the step forward then lands behind т, which stays Cyrillic before the last
// k. Rules are looked up in table order, so the rows with an empty key depend on where that key
// stands.
INSTANTIATE_TEST_SUITE_P(
    Definitions, MirrorTable,
    ::testing::Values(
        MirrorCase{"covered words, every delimiter and line end kept", kKot, W("кот, ток.\r\nтак-то\rкак\n(кто)"),
                   "kot, tok.\r\ntak-" + W("то") + "\rkak\n(kto)"},
        MirrorCase{"a letter without a rule keeps the whole word", kKot, W("кит котик кот"), W("кит котик ") + "kot"},
        MirrorCase{"shorter than the minimum stays", kKot, W("ток то т"), "tok " + W("то т")},
        MirrorCase{"the minimum is a setting", kKot, W("ток то т"), "tok to t", Min(1)},
        MirrorCase{"case is never changed: a capital needs a rule of its own", Rules({"о=o", "т=t", "к=k"}),
                   W("Кот кот"), W("Кот ") + "kot"},
        MirrorCase{"capital with its own rule", kKot, W("Кот КОТ"), "Kot " + W("КОТ")},
        MirrorCase{"NUL bytes and lone CR are kept; NUL is inside a word", kKot,
                   W("кот") + std::string("\0", 1) + W("кот\rток\r"),
                   W("кот") + std::string("\0", 1) + W("кот") + "\rtok\r"},
        MirrorCase{"values of several characters", kKot, W("быт кыт"), W("быт ") + "kblt"},
        MirrorCase{"later characters of a value are looked up as keys", Rules({"ж=>|к", "к=k", "о=o"}), W("жок"),
                   ">|kok"},
        MirrorCase{"an empty value deletes its letter and passes over the next", Rules({"ь=", "к=k", "о=o", "т=t"}),
                   W("коьтк"), "ko" + W("т") + "k"},
        MirrorCase{"an empty value accepts no letter with latinAlsoAllowed and does not fail",
                   Rules({"ь=", "к=k", "о=o", "т=t"}), W("кот кoт ь"), "kot kot " + W("ь"), LatAlso()},
        MirrorCase{"latinAlsoAllowed accepts a Latin letter, which stays", kKot, W("кoт"), "kot", LatAlso()},
        MirrorCase{"without latinAlsoAllowed a Latin letter keeps the word", kKot, W("кoт"), W("кoт")},
        MirrorCase{"known only: the Latin form must be in the dictionary, case ignored", kKot, W("кот ток"),
                   "kot " + W("ток"), KnownOnly(), "KOT\r\nother\r\n"},
        MirrorCase{"an empty key behind every covered letter is never reached", Rules({"к=k", "о=o", "т=t", "=x"}),
                   W("кот"), "kot"},
        MirrorCase{"short words are not examined, so an empty key is not reached", Rules({"к=k", "=x"}), W("ёж"),
                   W("ёж")},
        MirrorCase{"two-character keys accept but never apply", Rules({"кх=q", "о=o", "т=t"}), W("кот"),
                   W("к") + "ot"}),
    [](const auto& testCase) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
        // anything else becomes '_': "covered words, every" turns into "covered_words__every". Two
        // row names that differ in punctuation alone would collide, and names must be unique
        // within the suite. The cast to unsigned char is needed because isalnum is undefined for
        // negative values other than EOF.
        std::string n;
        for (const char* p = testCase.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

// In the first case о is sought from the top of the table: к does not match, and the empty key at
// index 1 is reached before о=o at index 2, so rule 1 is blamed. In the second, а becomes "xа";
// the walk passes the x, meets the а it has just written and would replace it again without end,
// so rule 0 is blamed.
TEST(Mirror, FailsAsTheRunDoesAndLeavesNoText) {
    const WordSet none;
    struct Case {
        std::vector<RuleRow> rules;
        std::string text;
        SearchFailure::Cause cause;
        int rule;
    } cases[] = {
        {Rules({"к=k", "=x", "о=o"}), W("око кот"), SearchFailure::Cause::EmptyKey, 1},
        {Rules({"а=xа", "к=k"}), W("как"), SearchFailure::Cause::LoopingRule, 0},
    };
    for (const Case& c : cases) {
        const RewriteResult r = MirrorText(c.text, c.rules, none, {});
        // The failure is dereferenced below, so the test must not go on when the rewriting
        // succeeded.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.failure->cause, c.cause);
        EXPECT_EQ(r.failure->ruleIndex, c.rule);
        // In "как" the first к has a good rule and comes before the failing letter. Even so,
        // nothing half rewritten may be handed back.
        EXPECT_TRUE(r.text.empty());
    }
}

// Unlike a mirror row, this one carries no options: the rows run with the default context test and
// without lexicons. A row that wants an all-Latin word restored therefore has to supply a
// dictionary.
struct RestoreCase {
    const char* name;
    std::vector<RuleRow> rules;
    std::string text;
    std::string expected;
    std::string dictionary = {};
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class RestoreTable : public ::testing::TestWithParam<RestoreCase> {};

// Restoring and detecting are run separately on the same input, each with its own Restorer made
// from the row's rules, so that a difference between the two paths shows up in any row.
TEST_P(RestoreTable, RestoresExactlyTheLookAlikes) {
    const RestoreCase& c = GetParam();
    const WordSet dictionary(c.dictionary);
    const RewriteResult r = RestoreText(c.text, c.rules, dictionary);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.text, c.expected) << c.name;
    // Detect lists exactly the words restore changed.
    std::int64_t listed = 0;
    // Just the number of findings is compared here. Their places and forms are checked by the
    // Detect tests below.
    ForEachLookAlike(c.text, Restorer(c.rules), dictionary, [&](const LookAlike&) { ++listed; });
    EXPECT_EQ(listed, r.rewrittenWords) << c.name;
}

// The longest value is sought at each place: in "мbbl" the first b is not followed by l, so it
// gives ь, and the "bl" after it gives ы, hence мьы. For the reach of the context test, да two
// words after kot lets it in, да four words after does not, and three numbers in between do not
// count as words. Where a value belongs to one case only, as in т=T, the word "TОКАРЬ" still gets
// its capital Т, unless Т has a rule of its own, as with Т=TJ.
INSTANTIATE_TEST_SUITE_P(
    Definitions, RestoreTable,
    ::testing::Values(
        RestoreCase{"mixed script is restored, all-Latin and all-Cyrillic words are not", kKot, W("кoт, kot, кот, Кat"),
                    W("кот, ") + "kot" + W(", кот, Кат")},
        RestoreCase{"the dictionary lets all-Latin words in, case ignored, beside a Cyrillic word", kKot,
                    W("kot tok да\r\nда, Kot"), W("кот tok да\r\nда, Кот"), "KOT\r\n"},
        RestoreCase{"an all-Latin word with no Cyrillic word near it on its line stays; numbers are passed over", kKot,
                    W("kot tok\r\nда\r\nkot ab cd ef да\r\nkot 1 2 3 да"),
                    W("kot tok\r\nда\r\nkot ab cd ef да\r\nкот 1 2 3 да"), "KOT\r\n"},
        RestoreCase{"a character neither Cyrillic nor a value keeps the word", kKot, W("кot1 кo-т") + "\r\n",
                    W("кot1 ко-т") + "\r\n"},
        RestoreCase{"the longest value wins", Rules({"ь=b", "ы=bl", "і=l"}), W("мbl мbbl мlb"), W("мы мьы міь")},
        // Words are restored straight into the new text: a word tried and
        // left, before and after a shortened one, comes out whole.
        RestoreCase{"words left beside shortened ones stay whole", Rules({"ы=bl", "о=o", "к=k"}),
                    W("kobl кobl1 мbl kobl кobl1 мbl"), W("kobl кobl1 мы kobl кobl1 мы")},
        RestoreCase{"shared value: the key whose case fits the word", kDefaultLike,
                    W("Boт Hет CHГ TEATP дoM MAMА Mама мaMa Тeaтp тEATP"),
                    W("Вот Нет СНГ ТЕАТР дом МАМА Мама мама Театр тЕАтР"), "TEATP\r\n"},
        RestoreCase{"shared value of keys with one case: the first in table order", Rules({"ш=W", "щ=W", "о=o"}),
                    W("Woк кoW"), W("Шок кош")},
        RestoreCase{"only the other case: the fitting one unless that letter has a rule", Rules({"т=T", "ж=X", "Ж=XX"}),
                    W("TОКАРЬ Xор XXОР"), W("ТОКАРЬ жор ЖОР")},
        RestoreCase{"only the other case, the fitting letter has a rule of its own", Rules({"т=T", "Т=TJ", "о=o"}),
                    W("TОТ Toт"), W("тОТ тот")},
        RestoreCase{"case pairs of distinct values keep the round trip", kRoundTripRules, W("MAMа Moсква"),
                    W("МАМа Москва")},
        RestoreCase{"rules with Cyrillic in the value, an empty value or a longer key take no part",
                    Rules({"щ=шч", "ъ=", "кк=k", "о=o"}), W("шчo kо"), W("шчо kо")},
        RestoreCase{"a value of several characters only where it all matches", Rules({"ю=lO", "о=o"}), W("вlOл вlo"),
                    W("вюл вlo")},
        RestoreCase{"marks inside a word neither help nor stop it", kKot, W("«кoт» <кoт> кo_т 'kot'"),
                    W("«кот» <кот> ко_т 'kot'")},
        RestoreCase{"a character Windows-1251 lacks stops the word, as its restored form would lose it", kKot,
                    W("кoт") + "\x98 \x98" + W("кoт кoт"), W("кoт") + "\x98 \x98" + W("кoт кот")},
        RestoreCase{"NUL bytes and lone CR are kept", kKot, W("кoт") + std::string("\0", 1) + W("кoт\rкoт"),
                    W("кoт") + std::string("\0", 1) + W("кoт\rкот")}),
    [](const auto& testCase) {
        // The same replacement as for the mirror table, under the same demand: the names of the
        // rows must still differ once their punctuation has become underscores.
        std::string n;
        for (const char* p = testCase.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST(Detect, ListsLineColumnWordAndRestoredFormWithEveryKindOfLineEnd) {
    const WordSet dictionary("kot\r\n");
    const std::string text = W("кoт да\r\nнет kot\rи\n  Кat.кoт");
    EXPECT_EQ(DetectListing(text, kKot, dictionary, "\n"),
              W("1:1\tкoт\tкот\n2:5\tkot\tкот\n4:3\tКat\tКат\n4:7\tкoт\tкот\n"));
}

TEST(Detect, ListsAWordLongerThanItsWritingBlockInPlace) {
    // The word is 100001 bytes long and starts at column 5, behind "кoт ". It ends at column
    // 100005, a blank follows, and the last кoт therefore starts at column 100007. The short words
    // on both sides show that the order is kept around the long one.
    const std::string longWord = W("к") + std::string(100000, 'o');
    const std::string restored = W("к") + std::string(100000, W("о")[0]);
    const std::string text = W("кoт ") + longWord + W(" кoт");
    // Comparing inside EXPECT_TRUE keeps a failure from printing strings of more than 200000
    // bytes.
    EXPECT_TRUE(DetectListing(text, kKot, WordSet(), "\n") ==
                W("1:1\tкoт\tкот\n1:5\t") + longWord + "\t" + restored + W("\n1:100007\tкoт\tкот\n"));
}

// The last argument of each call is the number of pieces. The result for one piece serves as the
// reference, and any other number has to give the same bytes, the same count of words and, for
// mirroring, the same failure.
TEST(Pieces, MirrorRestoreAndDetectGiveTheSameWhereverTheTextIsCut) {
    // Cuts near every byte: inside words, inside CR LF pairs, beside NUL
    // bytes, lone CRs and LFs, with look-alikes on the lines after them and
    // words that restore shortens ("bl" becomes one letter).
    const WordSet dictionary("kot\r\n");
    // Seven words are restored: кoт, kot and кblт, then кoт after the lone CR, and Кat, kot and
    // кblтbl at the end. The words joined to a NUL byte stay as they are. The kot beside кblт and
    // the one after "Кat," are all Latin, so they need both the dictionary and a Cyrillic
    // neighbour, which a cut may put into another piece.
    const std::string text = W("кoт\r\n\r\nkot кblт\rкoт\n\nкoт") + std::string("\0", 1) + W("кoт \r\r\nкoт") +
                             std::string("\0\r\n", 3) + W("Кat,kot\n\r кblтbl");
    const RewriteResult restored = RestoreText(text, kKot, dictionary, 1);
    ASSERT_EQ(restored.rewrittenWords, 7);  // a word holding a NUL byte is no look-alike
    for (const char* lineEnd : {"\n", "\r\n"}) {
        const std::string whole = DetectListing(text, kKot, dictionary, lineEnd, 1);
        // A listed line holds two tabs, one on each side of the word as found, and the text itself
        // has no tab. The tabs thus count the findings and tie the listing to what restore did.
        ASSERT_EQ(std::count(whole.begin(), whole.end(), '\t'), 2 * restored.rewrittenWords);
        // The loop ends at one piece more than the text has bytes, so it also covers the case
        // where there is not a byte for each piece.
        for (unsigned pieces = 2; pieces <= text.size() + 1; ++pieces)
            EXPECT_EQ(DetectListing(text, kKot, dictionary, lineEnd, pieces), whole) << pieces << " pieces";
    }
    for (unsigned pieces = 2; pieces <= text.size() + 1; ++pieces) {
        const RewriteResult r = RestoreText(text, kKot, dictionary, pieces);
        EXPECT_EQ(r.text, restored.text) << pieces << " pieces";
        // The count has to be checked apart from the text: a word counted by two neighbouring
        // pieces would not show in the bytes.
        EXPECT_EQ(r.rewrittenWords, restored.rewrittenWords) << pieces << " pieces";
    }
    // Mirror, with words that grow ("ы" becomes "bl"), shrink (an empty
    // value) or fail (an empty key), near every cut.
    const std::string cyrillic =
        W("кот, кыт.\r\nкыкыкыкы\r\n\rкоьт") + std::string("\0", 1) + W("кот ток\n\rкыт-ьььь тот\r");
    // With the first table кыкыкыкы grows from 8 bytes to 12, so the places in the result drift
    // away from those in the source. The second table shortens words through its empty value. The
    // third fails as soon as о is looked up, since the empty key at index 1 stands before о=o.
    for (const std::vector<RuleRow>& rules : {kKot, Rules({"ь=", "к=k", "о=o", "т=t"}), Rules({"к=k", "=x", "о=o"})}) {
        const RewriteResult whole = MirrorText(cyrillic, rules, WordSet(), {3, false, false}, 1);
        for (unsigned pieces = 2; pieces <= cyrillic.size() + 1; ++pieces) {
            const RewriteResult r = MirrorText(cyrillic, rules, WordSet(), {3, false, false}, pieces);
            EXPECT_EQ(r.text, whole.text) << pieces << " pieces";
            EXPECT_EQ(r.rewrittenWords, whole.rewrittenWords) << pieces << " pieces";
            // Whether it failed is settled first, because the failure may be read only when both
            // results have one.
            ASSERT_EQ(r.ok(), whole.ok());
            if (!r.ok()) {
                // The failing rule must not depend on which piece meets it first.
                EXPECT_EQ(r.failure->ruleIndex, whole.failure->ruleIndex);
            }
        }
    }
    // A large text is cut by itself, one piece per core.
    const std::string large = bench::MakeRussianText(3 << 20, 7, 5000);
    std::string mixed;  // words of mixed script
    // Replacing о and ы by their look-alikes leaves most other letters Cyrillic, which gives many
    // words of mixed script. Each ы takes two bytes here, so restoring must make the text shorter
    // again.
    for (char c : large) {
        if (c == W("о")[0])
            mixed += 'o';
        else if (c == W("ы")[0])
            mixed += "bl";
        else
            mixed += c;
    }
    const std::string listed = DetectListing(mixed, kKot, dictionary, "\r\n");
    // Makes sure that the comparisons below are about a long listing and would not pass on an
    // empty one.
    EXPECT_GT(listed.size(), std::size_t{1} << 20);
    EXPECT_TRUE(listed == DetectListing(mixed, kKot, dictionary, "\r\n", 1));
    EXPECT_TRUE(listed == DetectListing(mixed, kKot, dictionary, "\r\n", 7));
    // The rule л=JI adds one byte for each л in a covered word, so where a piece lands in the
    // result depends on how much the pieces before it have grown.
    const std::vector<RuleRow> growing = Rules({"а=a", "е=e", "о=o", "р=p", "с=c", "т=t", "н=h", "и=u", "к=k", "л=JI"});
    const RewriteResult grown = MirrorText(large, growing, WordSet(), {3, false, false}, 1);
    // Without real growth the comparisons below would say nothing about placing pieces of changed
    // length.
    EXPECT_GT(grown.text.size(), large.size());
    for (unsigned pieces : {0u, 7u}) {
        const RewriteResult r = MirrorText(large, growing, WordSet(), {3, false, false}, pieces);
        EXPECT_TRUE(r.text == grown.text) << pieces << " pieces";
        EXPECT_EQ(r.rewrittenWords, grown.rewrittenWords) << pieces << " pieces";
    }
    const RewriteResult whole = RestoreText(mixed, kKot, dictionary, 1);
    // The opposite of the growing case: "bl" becomes one letter again, so later pieces have to
    // move towards the front.
    EXPECT_LT(whole.text.size(), mixed.size());
    for (unsigned pieces : {0u, 7u}) {
        const RewriteResult r = RestoreText(mixed, kKot, dictionary, pieces);
        EXPECT_TRUE(r.text == whole.text) << pieces << " pieces";
        EXPECT_EQ(r.rewrittenWords, whole.rewrittenWords) << pieces << " pieces";
    }
}

// The dictionary a search run with the same rules adds from the text.
std::string DictionaryFromRun(const std::string& text, const SearchOptions& options) {
    // The observer is used as it comes; the function needs just the end state and the words of the
    // result.
    SearchObserver quiet;
    const SearchResult result = RunSearch({text, kRoundTripRules, {}, options}, quiet);
    // An EXPECT is used since ASSERT macros return without a value and so cannot stand in a
    // function that returns a string.
    EXPECT_EQ(result.end, SearchEnd::Completed);
    std::string dictionary;
    for (const std::string& w : result.words) dictionary += w + "\r\n";
    return dictionary;
}

// The way round is: generate a text, let a search run collect its dictionary, mirror the text with
// that dictionary, then restore it. A mirrored word has all its letters covered and comes out
// wholly Latin, so restoring can recognise it by the dictionary alone. A word missing there would
// stay Latin and break the comparison byte for byte.
TEST(RoundTrip, MirroredGeneratedTextRestoresByteForByte) {
    for (std::int16_t minLength : {3, 5}) {
        const std::string text = bench::MakeRussianText(2 << 20, 11 + minLength, 20000);
        SearchOptions options;
        // The run and the mirroring must share this length. If the run used 5 and the mirror 3,
        // words of three and four letters would turn Latin with no entry in the dictionary to
        // bring them back.
        options.minWordLength = minLength;
        const WordSet dictionary(DictionaryFromRun(text, options));
        const RewriteResult mirrored = MirrorText(text, kRoundTripRules, dictionary, {minLength, false, false});
        ASSERT_TRUE(mirrored.ok());
        // Guards against a round trip that passes because hardly anything was mirrored.
        EXPECT_GT(mirrored.rewrittenWords, 10000);
        // The third option admits only words whose Latin form is in the dictionary. Getting the
        // same text as without it shows that the run has collected each mirrored word.
        const RewriteResult known = MirrorText(text, kRoundTripRules, dictionary, {minLength, false, true});
        EXPECT_TRUE(known.text == mirrored.text);  // every mirrored word is in the dictionary
        // Lines of this made-up text may be mirrored whole, so the test of
        // the words around a Latin-only one is off here.
        const Restorer anywhere(kRoundTripRules, {.contextWords = 0});
        const RewriteResult restored = RestoreText(mirrored.text, anywhere, dictionary);
        // Equal counts show that restoring touched as many words as mirroring did, which the
        // equality of the texts alone does not say.
        EXPECT_EQ(restored.rewrittenWords, mirrored.rewrittenWords);
        EXPECT_TRUE(restored.text == text) << "minimum length " << minLength;
        // With it on, only Latin-only words with no Cyrillic word near them
        // stay, and few of them.
        const RewriteResult inContext = RestoreText(mirrored.text, kRoundTripRules, dictionary);
        // The product is taken before the division, as 95 / 100 alone would be 0 in whole numbers.
        // With 20000 mirrored words, more than 19000 have to be restored.
        EXPECT_GT(inContext.rewrittenWords, mirrored.rewrittenWords * 95 / 100);
        // The restorer without the context test goes over the text already restored in context and
        // so finds what that pass left behind. None of those words may hold a Cyrillic letter: a
        // word of mixed script needs no neighbour and must have been restored the first time. The
        // offsets refer to inContext.text, not to the mirrored text.
        ForEachRestoredWord(inContext.text, anywhere, dictionary, [&](std::size_t begin, std::size_t end, auto) {
            const std::string_view word = std::string_view(inContext.text).substr(begin, end - begin);
            EXPECT_FALSE(std::any_of(word.begin(), word.end(), IsCyrillicLetter)) << word;
        });
    }
}

}  // namespace
}  // namespace zerkalon

namespace zerkalon {
namespace {

// A lexicon of the words given (Windows-1251), asked as they are written.
class WordsLexicon : public Lexicon {
public:
    explicit WordsLexicon(std::vector<std::string> words) : words_(std::move(words)) {}
    bool Knows(std::string_view word) const override {
        // The search compares bytes, case included, so щека and Щека are two entries and a test
        // has to list each case form it wants known. A linear search is enough for lists this
        // short.
        return std::find(words_.begin(), words_.end(), word) != words_.end();
    }

private:
    std::vector<std::string> words_;
};

// A text in a Russian context, and what restore makes of it with the
// lexicons and without them.
struct ContextCase {
    // The name is for messages alone. The three texts go by position: the input, the result with
    // the lexicons, the result without them. Where the last two are equal, the row shows that the
    // lexicons do not change the outcome.
    const char* name;
    std::string text, withLexicons, without;
};

// The restorer passed in must be built from the same rules as the first argument, or a difference
// between the two results could come from the rules and not from the lexicons. The dictionary is
// empty throughout, so an all-Latin word is let in by a lexicon or by its surroundings, not by
// being listed there.
void ExpectRestored(const std::vector<RuleRow>& rules, const Restorer& with, std::span<const ContextCase> cases) {
    for (const ContextCase& c : cases) {
        EXPECT_EQ(RestoreText(c.text, with, WordSet()).text, c.withLexicons) << c.name;
        EXPECT_EQ(RestoreText(c.text, Restorer(rules), WordSet()).text, c.without) << c.name;
    }
}

// Each row sets a word that should change near one that should not, so loosening a rule to help
// the first tends to break the second. Most rows hold several such pairs.
TEST(RestoreLexicon, ChoosesKnownLettersAndAdmitsLatinOnlyWordsInRussianText) {
    // Words are listed in just the case forms the rows need. The odd form маХ is there
    // deliberately: the row with MaX shows that even a known word stays Latin when its inner
    // capital could only come from a capital's rule.
    const WordsLexicon russian({W("щека"), W("Щека"), W("сор"), W("мах"), W("Мах"), W("туре"), W("Туре"), W("а"),
                                W("Х"), W("В"), W("как"), W("Все"), W("у"), W("к"), W("с"), W("С"), W("ТВ"), W("мама"),
                                W("маХ")});
    // A lexicon knows letters as words too.
    const WordsLexicon english({"copy", "Type", "Max", "a", "Linux", "c"});
    // ш and щ share w, with ш first, so wекa becomes шека without a lexicon and щека with one. M
    // serves both м and М, which lets MaMa become мама, while X belongs to Х alone and x to х, so
    // the X in MaX cannot turn small.
    const std::vector<RuleRow> rules = Rules({"ш=w", "щ=w", "Ш=W", "Щ=W", "е=e", "к=k", "а=a", "с=c", "о=o", "р=p",
                                              "м=M", "М=M", "т=T", "Т=T", "у=y", "х=x", "Х=X", "В=B"});
    // Lone letters take up most of the table, since each may be a Russian word, a name or a unit.
    // The letter y stays in "в y да", after a preposition, but becomes у in "и y нас". B becomes В
    // at the start of a line and between words in capitals, yet stays in "точка B центре". The
    // letter a stays after a number, in "5 a да", and changes before one, in "и, a 5".
    const ContextCase cases[] = {
        {"a value of two letters: the one the lexicon knows, in the case of its place", W("wекa Wека"), W("щека Щека"),
         W("шека Шека")},
        {"a Latin-only word the lexicon knows, beside a Cyrillic word", W("да cop, а"), W("да сор, а"), W("да cop, а")},
        {"no Cyrillic word near it on its line", "cop\r\n" + W("да"), "cop\r\n" + W("да"), "cop\r\n" + W("да")},
        {"English words of three letters or more stay", W("да copy Type и Max"), W("да copy Type и Max"),
         W("да copy Type и Max")},
        {"a shorter English word only in an English phrase", W("и, a да, a copy"), W("и, а да, a copy"),
         W("и, a да, a copy")},
        {"joined to an option or a path, or after a number, it stays", W("да -a, 5 a да, и, a 5, a/b"),
         W("да -a, 5 a да, и, а 5, a/b"), W("да -a, 5 a да, и, a 5, a/b")},
        {"a number makes a table only with blanks before the word", W("номер 8, a да"), W("номер 8, а да"),
         W("номер 8, a да")},
        {"a full stop joins only an abbreviation, and an option is no initial", W("файл.cop да, опция -T. Да"),
         W("файл.cop да, опция -T. Да"), W("файл.cop да, опция -T. Да")},
        {"abbreviations and a number's endings need no lexicon; a slash joins units", W("т. e. да, 64-x да, бит/c да"),
         W("т. е. да, 64-х да, бит/с да"), W("т. е. да, 64-х да, бит/c да")},
        {"a lone letter beside another, before =, among Latin words, in brackets or quotes is a name",
         W("да x и y да, x,y да, y = 0, ESC c RIS, [y] да, \"c\" да, k(да), o[да]"),
         W("да x и y да, x,y да, y = 0, ESC c RIS, [y] да, \"c\" да, k(да), o[да]"),
         W("да x и y да, x,y да, y = 0, ESC c RIS, [y] да, \"c\" да, k(да), o[да]")},
        {"or before a preposition", W("символа c в да"), W("символа c в да"), W("символа c в да")},
        {"so is a key a dash describes, a letter before a colon, and a table's first column",
         W("y - да\r\nC: да\r\n  a     да"), W("y - да\r\nC: да\r\n  a     да"), W("y - да\r\nC: да\r\n  a     да")},
        {"a letter before Latin words not in capitals is a preposition, one in brackets after a Russian word its "
         "ending; a longer word after a number is no unit",
         W("да CD c Ubuntu, байт(a), номер 0 kak да"), W("да CD с Ubuntu, байт(а), номер 0 как да"),
         W("да CD c Ubuntu, байт(a), номер 0 kak да")},
        {"a word in quotes of its own, a key before --, capitals joined to small letters stay",
         W("да \"cop\" да, y -- да, ДА TB-файл"), W("да \"cop\" да, y -- да, ДА TB-файл"),
         W("да \"cop\" да, y -- да, ДА TB-файл")},
        {"a list's mark at the line's start starts a sentence", W("(3) B доме"), W("(3) В доме"), W("(3) B доме")},
        {"capitals are an abbreviation unless Russian capitals stand near", W("да TB да\r\nДА TB ДА"),
         W("да TB да\r\nДА ТВ ДА"), W("да TB да\r\nДА TB ДА")},
        {"a capital only a capital's rule gives, after the first letter beside small ones, makes a name",
         W("да MaX да, MaMa да"), W("да MaX да, мама да"), W("да MaX да, MaMa да")},
        {"of the lone letters only a is an English word", W("да copy c 5"), W("да copy с 5"), W("да copy c 5")},
        {"a lone capital letter only where a sentence may start", W("и X да. B доме\r\nB доме"),
         W("и X да. В доме\r\nВ доме"), W("и X да. B доме\r\nB доме")},
        {"or between words in capitals", W("ТОЧКА B ЦЕНТРЕ, точка B центре"), W("ТОЧКА В ЦЕНТРЕ, точка B центре"),
         W("ТОЧКА B ЦЕНТРЕ, точка B центре")},
        {"initials of a Russian name, with or without a lexicon", W("-- M.Маркс, B.X.Пушкин; Д. T. Джебран"),
         W("-- М.Маркс, В.Х.Пушкин; Д. Т. Джебран"), W("-- М.Маркс, В.Х.Пушкин; Д. Т. Джебран")},
        {"a capital and a full stop after a word end a sentence", W("ISO X. Это, на X. Это"),
         W("ISO X. Это, на X. Это"), W("ISO X. Это, на X. Это")},
        {"a hyphen to a Russian word joins no path, but not for a lone capital", W("да kak-то, X-строка"),
         W("да как-то, X-строка"), W("да kak-то, X-строка")},
        {"a list's number is no number of a table", W("1. Bce да"), W("1. Все да"), W("1. Bce да")},
        {"a lone letter closed by a bracket marks a list", W("да: a) да, (a) да, a да"), W("да: a) да, (a) да, а да"),
         W("да: a) да, (a) да, a да")},
        {"a lone small letter before punctuation or after a preposition is a name",
         W("в cgroup y, в y да, и y нас, т.k. да"), W("в cgroup y, в y да, и у нас, т.к. да"),
         W("в cgroup y, в y да, и y нас, т.к. да")},
        {"a short word between Russian text and a name is a preposition", W("и, a Linux, да a copy, a Linux"),
         W("и, а Linux, да a copy, a Linux"), W("и, a Linux, да a copy, a Linux")},
        {"numbers are no neighbours, and a comment tells nothing of the code before it",
         W("B Linux 3.17 и\r\nmknod c 4 64 # да"), W("В Linux 3.17 и\r\nmknod c 4 64 # да"),
         W("B Linux 3.17 и\r\nmknod c 4 64 # да")},
        {"a full stop before a letter starts a name, and Latin capitals are a phrase only with blanks between",
         W("да k .org, да y. Да\r\nCPIO (c CRC) да, WAL c %X да, ESC c RIS да"),
         W("да к .org, да y. Да\r\nCPIO (с CRC) да, WAL с %X да, ESC c RIS да"),
         W("да k .org, да y. Да\r\nCPIO (c CRC) да, WAL c %X да, ESC c RIS да")},
        {"an option's letter is listed with no other", W("опция -C, a да"), W("опция -C, а да"), W("опция -C, a да")},
        {"a preposition's letter after a number, or before a capital letter, is one",
         W("тип 0 c да, да c N да\r\nx y да"), W("тип 0 с да, да с N да\r\nx y да"),
         W("тип 0 c да, да c N да\r\nx y да")},
        {"a unit joined to a Russian word is closed by a bracket as no name is; an abbreviation's first part",
         W("да (бит/c) да, последней k. т. да"), W("да (бит/с) да, последней к. т. да"),
         W("да (бит/c) да, последней к. т. да")},
        {"a middle initial after a Russian first name", W("автор Ричард M. Столлман"), W("автор Ричард М. Столлман"),
         W("автор Ричард М. Столлман")},
        {"a lone letter glued to a * before it is code", W("да *c да"), W("да *c да"), W("да *c да")},
        {"a list's bullet, a colon and a comment's mark start a sentence",
         W("• B доме\r\nЗамечание: B доме, да:B да\r\n# B доме"),
         W("• В доме\r\nЗамечание: В доме, да:B да\r\n# В доме"),
         W("• B доме\r\nЗамечание: B доме, да:B да\r\n# B доме")},
        {"a neighbour joined to another word is no word of an English phrase", W("да -copy a\r\nда man.copy a"),
         W("да -copy а\r\nда man.copy а"), W("да -copy a\r\nда man.copy a")},
        {"an English phrase does not run on into a Russian word", W("copy a да, copy a (да"),
         W("copy а да, copy a (да"), W("copy a да, copy a (да")},
    };
    // The options hold the addresses of the two lexicons, so these locals have to outlive the
    // restorer. Designated initialisers must follow the order in which the members are declared.
    const Restorer with(rules, {.russian = &russian, .english = &english});
    ExpectRestored(rules, with, cases);
    // ExpectRestored looks at the restored text alone, so detecting is checked here with the same
    // lexicons. The number of words it lists has to equal the number restore reports, also in the
    // rows where nothing changes and both are 0.
    for (const ContextCase& c : cases) {
        // Detect lists what restore changes.
        std::size_t listed = 0;
        ForEachLookAlike(c.text, with, WordSet(), [&](const LookAlike&) { ++listed; });
        EXPECT_EQ(listed, RestoreText(c.text, with, WordSet()).rewrittenWords) << c.name;
    }
}

// Here the place of a word decides more than its spelling: alone on a line, before a wide gap,
// after a term that opens the line, or near a Cyrillic letter used as a value on the same line.
TEST(RestoreContext, TellsHeadingsValuesAndNamesFromRussianWords) {
    // What is left out matters as much as what is listed. Т is missing, so "T да" stays while "B
    // да" becomes "В да". Н is missing too, yet "по H строк" is restored, because --width=Н on its
    // line shows the letter in use. The word приложение is listed in small letters, while the text
    // writes it with a capital and Knows minds the case.
    const WordsLexicon russian(
        {W("АВТОР"), W("МАХ"), W("а"), W("А"), W("В"), W("С"), W("со"), W("с"), W("у"), W("приложение")});
    // MAX is the English word that reads as the known Russian МАХ, so as a heading it stays Latin,
    // while ABTOP beside it becomes АВТОР.
    const WordsLexicon english({"MAX"});
    const std::vector<RuleRow> rules =
        Rules({"а=a", "А=A", "в=B", "В=B", "е=e", "Е=E", "к=k", "К=K", "м=M", "М=M", "н=H", "Н=H",
               "о=o", "О=O", "р=p", "Р=P", "с=c", "С=C", "т=T", "Т=T", "у=y", "х=x", "Х=X"});
    // Some rows change less with the lexicons than without them. "Приложение A. Углублённое" has
    // its A taken for an initial without them, but stays when Приложение is known as a common
    // word. The same holds for "A. Приложение" at the start of a line, where the letter marks an
    // item of a list. A change to the rule for initials has to keep both columns right.
    const ContextCase cases[] = {
        {"a heading alone on its line, unless an English word", W("ABTOP\r\nMAX\r\nда"), W("АВТОР\r\nMAX\r\nда"),
         W("ABTOP\r\nMAX\r\nда")},
        {"a lone capital whose Cyrillic letter the line holds as a value or a unit",
         W("по H строк, --width=Н\r\n+12 B, да +5 В\r\nда B, да В доме"),
         W("по Н строк, --width=Н\r\n+12 В, да +5 В\r\nда B, да В доме"),
         W("по Н строк, --width=Н\r\n+12 В, да +5 В\r\nда B, да В доме")},
        {"but not an initial", W("Ричард M. Столлман (Richard M. Stallman)"),
         W("Ричард М. Столлман (Richard M. Stallman)"), W("Ричард М. Столлман (Richard M. Stallman)")},
        {"an initial follows a name, not a common word", W("Приложение A. Углублённое"), W("Приложение A. Углублённое"),
         W("Приложение А. Углублённое")},
        {"the conjunction а follows no Russian word straight away", W("пакет a зависит, нажмите a снова, a затем"),
         W("пакет a зависит, нажмите a снова, а затем"), W("пакет a зависит, нажмите a снова, a затем")},
        {"a lone capital is a Russian word only as one of one letter", W("T да\r\nB да"), W("T да\r\nВ да"),
         W("T да\r\nB да")},
        {"only an interjection stands before a comma", W("B, да\r\nA, да"), W("B, да\r\nА, да"), W("B, да\r\nA, да")},
        {"after a comma, a before a Russian word or at the line's end is the conjunction",
         W("да System V, a (на\r\nда x, a\r\nда, a"), W("да System V, а (на\r\nда x, a\r\nда, а"),
         W("да System V, a (на\r\nда x, a\r\nда, a")},
        {"a small letter before a bracket is a name", W("Ввод y (или"), W("Ввод y (или"), W("Ввод y (или")},
        {"a description starts after a term that opens its line", W(".hash B этом\r\nENOMEM B ядре\r\nда B ядре"),
         W(".hash В этом\r\nENOMEM В ядре\r\nда B ядре"), W(".hash B этом\r\nENOMEM B ядре\r\nда B ядре")},
        {"a letter glued to a colon or a question mark with more after it, or to a closing bracket, is code",
         W("каталог \"C:\\temp\", вкладка \"c:plugins\", шаблон \"c?ur\", a(bc|b)c да, да c: да"),
         W("каталог \"C:\\temp\", вкладка \"c:plugins\", шаблон \"c?ur\", a(bc|b)c да, да c: да"),
         W("каталог \"C:\\temp\", вкладка \"c:plugins\", шаблон \"c?ur\", a(bc|b)c да, да c: да")},
        {"names of one letter come in company", W("с позиции x по y\r\nопция -x c да\r\nключи [y,n] c да"),
         W("с позиции x по y\r\nопция -x с да\r\nключи [y,n] с да"),
         W("с позиции x по y\r\nопция -x c да\r\nключи [y,n] c да")},
        {"two letters with a wide gap after them open a table's row", W("co   Количество\r\nco количеством"),
         W("co   Количество\r\nсо количеством"), W("co   Количество\r\nco количеством")},
        {"a capital and a full stop at a line's start before a common word mark a list's item",
         W("A. Приложение\r\n[7] C да"), W("A. Приложение\r\n[7] С да"), W("А. Приложение\r\n[7] C да")},
    };
    // The temporary Restorer lives until the call has returned, which is long enough because the
    // reference to it is used only during the call.
    ExpectRestored(rules, Restorer(rules, {.russian = &russian, .english = &english}), cases);
}

}  // namespace
}  // namespace zerkalon
