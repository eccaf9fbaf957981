// Both directions of look-alikes in whole texts, as the linter reports them.
#include "engine/look_alike_lint.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/russian_text.h"
#include "engine/latin_words.h"
#include "tests/support/cp1251.h"

namespace zerkalon {
namespace {

using test::W;

std::vector<RuleRow> Rules(std::initializer_list<const char*> lines) {
    std::vector<RuleRow> rows;
    for (const char* line : lines) {
        const std::string s = W(line);
        const std::size_t eq = s.find('=');
        rows.push_back({s.substr(0, eq), s.substr(eq + 1)});
    }
    return rows;
}

// Like the shipped rules, т maps to a capital; д has no rule, ы maps to two
// letters, and the first rule of a letter is the one that counts.
const std::vector<RuleRow> kRules =
    Rules({"а=a", "е=e", "о=o", "р=p", "с=c", "т=T", "х=x", "ы=bl", "с=s", "В=B", "С=C", "Т=T"});

TEST(LatinWords, ReportsMixedRunsWhereMostLettersAreLatinOrTheLatinFormIsEnglish) {
    const std::set<std::string> english = {"Tax", "ca", "cA", "CAT", "cafe"};
    const LatinWords words(kRules, [&](std::string_view w) { return english.count(std::string(w)) != 0; });
    const LatinWords noLexicon(kRules);
    struct Case {
        const char* run;
        LatinWordRule rule;
        const char* fixed;
        LatinWordRule withoutLexicon;
    };
    const Case cases[] = {
        {"сontain", LatinWordRule::MostlyLatin, "contain", LatinWordRule::MostlyLatin},
        {"аpplе", LatinWordRule::MostlyLatin, "apple", LatinWordRule::MostlyLatin},
        {"тax", LatinWordRule::MostlyLatin, "Tax", LatinWordRule::MostlyLatin},  // the first rule of с and т
        {"таx", LatinWordRule::EnglishWord, "Tax", LatinWordRule::None},         // half Latin, but English
        {"са", LatinWordRule::None, "", LatinWordRule::None},                    // no Latin letter at all
        {"сa", LatinWordRule::EnglishWord, "ca", LatinWordRule::None},           // a tie is no majority
        {"сA", LatinWordRule::None, "", LatinWordRule::None},  // no way to write a word, whatever the lexicon says
        {"СAТ", LatinWordRule::EnglishWord, "CAT", LatinWordRule::None},  // all capitals
        {"сontаin", LatinWordRule::MostlyLatin, "contain", LatinWordRule::MostlyLatin},
        {"UIDов", LatinWordRule::None, "", LatinWordRule::None},  // a Russian ending: no English word
        {"Linuxе", LatinWordRule::None, "", LatinWordRule::None},
        {"cafе", LatinWordRule::EnglishWord, "cafe", LatinWordRule::None},           // an ending, but English
        {"greр", LatinWordRule::MostlyLatin, "grep", LatinWordRule::MostlyLatin},    // one other letter: a slip
        {"sаtoр", LatinWordRule::MostlyLatin, "satop", LatinWordRule::MostlyLatin},  // Cyrillic inside too
        {"дontain", LatinWordRule::None, "", LatinWordRule::None},                   // д has no rule
        {"ыontain", LatinWordRule::None, "", LatinWordRule::None},                   // ы is two letters
        {"contain", LatinWordRule::None, "", LatinWordRule::None},                   // no Cyrillic letter
        {"кот", LatinWordRule::None, "", LatinWordRule::None},                       // Cyrillic only
    };
    std::string fixed;
    for (const Case& c : cases) {
        const std::string run = W(c.run);
        EXPECT_EQ(words.Fix(run, fixed), c.rule) << c.run;
        if (c.rule != LatinWordRule::None) {
            EXPECT_EQ(fixed, c.fixed) << c.run;
        }
        EXPECT_EQ(noLexicon.Fix(run, fixed), c.withoutLexicon) << c.run;
    }
}

struct Found {
    std::int64_t line, column;
    std::string word, fixed;
    LookAlikeDirection direction;
    LookAlikeRule rule;
    bool operator==(const Found&) const = default;
};

std::vector<Found> FindingsOf(const LookAlikeLinter& linter, const std::string& text) {
    std::vector<Found> out;
    linter.ForEachFinding(text, [&](const LintFinding& f) {
        out.push_back({f.line, f.column, text.substr(f.offset, f.length), std::string(f.fixed), f.direction, f.rule});
    });
    return out;
}

TEST(LookAlikeLinter, FindsBothDirectionsInTextOrderWithLinesAndColumns) {
    const WordSet dictionary(W("Bop\r\n"));  // вор written in look-alikes
    const LookAlikeLinter linter(kRules, dictionary);
    const std::string text = W("Boт и сontain,\r\nx=сontain_1 Bop\rкот дом\n  аpple");
    using D = LookAlikeDirection;
    using R = LookAlikeRule;
    const std::vector<Found> expected = {
        {1, 1, W("Boт"), W("Вот"), D::LatinInCyrillic, R::MixedScript},
        {1, 7, W("сontain"), "contain", D::CyrillicInLatin, R::MostlyLatin},
        {2, 3, W("сontain"), "contain", D::CyrillicInLatin, R::MostlyLatin},  // a run inside a word
        {2, 13, "Bop", W("Вор"), D::LatinInCyrillic, R::Dictionary},
        {4, 3, W("аpple"), "apple", D::CyrillicInLatin, R::MostlyLatin},
    };
    EXPECT_EQ(FindingsOf(linter, text), expected);
    // Russian and English without look-alikes give nothing.
    EXPECT_TRUE(FindingsOf(linter, W("Вот и дом, а в нём — кот. The cat sat on a mat.")).empty());
}

// A lexicon of the words given (Windows-1251), asked as they are written.
class WordsLexicon : public Lexicon {
public:
    explicit WordsLexicon(std::set<std::string> words) : words_(std::move(words)) {}
    bool Knows(std::string_view word) const override { return words_.count(std::string(word)) != 0; }

private:
    std::set<std::string> words_;
};

TEST(LookAlikeLinter, AWordRestoreChangesStaysLatinWhenItsLatinFormIsEnglishAndNoCloserRussianWord) {
    const WordSet dictionary;
    const WordsLexicon english({"Tax", "cop"});
    const WordsLexicon russian({W("сор")});
    RestoreOptions options;
    options.english = &english;
    options.russian = &russian;
    const LookAlikeLinter withLexicons(kRules, dictionary, options);
    const LookAlikeLinter without(kRules, dictionary);
    // тax: restore makes it тах, no Russian word; the English Tax wins with
    // the lexicons only. Boт: BoT is no English word, so restore's Вот
    // stands. сoр is Russian and mostly Cyrillic: сор; coр mostly Latin: cop.
    const std::string text = W("тax Boт сoр coр");
    using D = LookAlikeDirection;
    const std::vector<Found> with = FindingsOf(withLexicons, text);
    ASSERT_EQ(with.size(), 4u);
    EXPECT_EQ(with[0].fixed, "Tax");
    EXPECT_EQ(with[0].rule, LookAlikeRule::EnglishWord);
    EXPECT_EQ(with[1].fixed, W("Вот"));
    EXPECT_EQ(with[2].fixed, W("сор"));
    EXPECT_EQ(with[2].direction, D::LatinInCyrillic);
    EXPECT_EQ(with[3].fixed, "cop");
    EXPECT_EQ(with[3].direction, D::CyrillicInLatin);
    const std::vector<Found> plain = FindingsOf(without, text);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[0].fixed, W("тах"));
    EXPECT_EQ(plain[0].direction, D::LatinInCyrillic);
    EXPECT_EQ(plain[3].fixed, W("сор"));
}

// The linter may pass over a text without a Cyrillic letter: restore takes
// a word of look-alikes only beside a Cyrillic one.
TEST(LookAlikeLinter, ATextWithoutACyrillicLetterHoldsNoFindingUnlessRestoreIgnoresContext) {
    const WordSet dictionary(W("Bop\r\ncop\r\nA\r\n"));
    const std::string latin = "Bop cop. A.C. Bop-cop\r\nA cop\x88 (Bop)";
    const std::string withCyrillic = latin + W(" и");
    const LookAlikeLinter linter(kRules, dictionary);
    EXPECT_TRUE(linter.FindsOnlyWithCyrillic());
    EXPECT_FALSE(LookAlikeLinter::HoldsCyrillic(latin));
    EXPECT_TRUE(FindingsOf(linter, latin).empty());
    EXPECT_TRUE(LookAlikeLinter::HoldsCyrillic(withCyrillic));
    EXPECT_FALSE(FindingsOf(linter, withCyrillic).empty());
    RestoreOptions anywhere;
    anywhere.contextWords = 0;
    const LookAlikeLinter ignoringContext(kRules, dictionary, anywhere);
    EXPECT_FALSE(ignoringContext.FindsOnlyWithCyrillic());
    EXPECT_FALSE(FindingsOf(ignoringContext, latin).empty());
    // Every Cyrillic letter counts, wherever it stands in its block of bytes.
    for (const char* letter : {"ё", "Ё", "і", "ґ", "Ђ", "я", "А"}) {
        for (std::size_t at : {0u, 7u, 8u, 21u}) {
            std::string text(24, 'x');
            text[at] = W(letter)[0];
            EXPECT_TRUE(LookAlikeLinter::HoldsCyrillic(text)) << letter << " at " << at;
        }
    }
}

// Nor a text whose ASCII bytes all break words, while every value is ASCII.
TEST(LookAlikeLinter, ATextWithoutAnAsciiByteInAWordHoldsNoFindingWhileTheValuesAreAscii) {
    const WordSet dictionary;
    const std::string prose = W("Вот, сказал он: \"дом - (кот)!\"\r\n\tИ ушёл; ") + "\xAB\xBB\x85";
    EXPECT_FALSE(LookAlikeLinter::HoldsAsciiInWords(prose + prose + prose));
    for (const char* inWord : {"x", "1", "_", "\x01"}) {
        for (std::size_t at : {0u, 63u, 64u, 100u}) {
            std::string text = prose + prose + prose;
            text.insert(at, inWord);
            EXPECT_TRUE(LookAlikeLinter::HoldsAsciiInWords(text)) << int(inWord[0]) << " at " << at;
        }
    }
    EXPECT_TRUE(LookAlikeLinter(kRules, dictionary).ValuesAreAscii());
    // A value of another character: its look-alikes hold no ASCII byte.
    const std::vector<RuleRow> rules = {{W("о"), "\xA9"}};  // ©
    const LookAlikeLinter copyright(rules, dictionary);
    EXPECT_FALSE(copyright.ValuesAreAscii());
    EXPECT_EQ(FindingsOf(copyright, W("к") + "\xA9" + W("т")).size(), 1u);
}

TEST(LookAlikeLinter, TheListingIsTheSameWhateverThePieces) {
    // A long generated Russian text with look-alikes of both directions
    // mixed in, CR LF and lone CR line ends among them.
    std::string text = bench::MakeRussianText(std::size_t{1} << 20);
    for (std::size_t at = 1000; at + 20 < text.size(); at += 7919) {
        text.replace(at, 0, at % 3 == 0 ? W(" Boт\r\n") : at % 3 == 1 ? W(" сontain\r") : std::string(" Bop "));
    }
    const WordSet dictionary(W("Bop\r\n"));
    const LookAlikeLinter linter(kRules, dictionary);
    const std::string whole = linter.Listing(text, "\n", 1);
    EXPECT_GT(std::count(whole.begin(), whole.end(), '\n'), 100);
    for (unsigned pieces : {2u, 3u, 8u}) EXPECT_EQ(linter.Listing(text, "\n", pieces), whole) << pieces;
    std::string listed;
    linter.ForEachFinding(text, [&](const LintFinding& f) {
        listed += std::to_string(f.line) + ":" + std::to_string(f.column) + "\t" + text.substr(f.offset, f.length) +
                  "\t" + std::string(f.fixed) + "\n";
    });
    EXPECT_EQ(listed, whole);
}

}  // namespace
}  // namespace zerkalon
