// The window's look-alike commands over a window of plain members: what they
// read from the window, what they write back, and the characters Windows-1251
// lacks, which the search page's Unicode text keeps.
#include "app/look_alike_commands.h"

#include <gtest/gtest.h>

#include "tests/app/fake_window.h"
#include "tests/support/cp1251.h"

using namespace zerkalon;
using test::W;

namespace {

// а е о р с у х and two capitals.
const char* const kRules = "а=a\r\nе=e\r\nо=o\r\nр=p\r\nс=c\r\nу=y\r\nх=x\r\nО=O\r\nС=C\r\n";

struct LookAlikeCommandsTest : ::testing::Test {
    test::FakeWindow window;
    SearchOptions options;  // minimum length 3

    void SetUp() override { window.rules.Strings().SetText(W(kRules)); }
    // The search page holds `utf8` (as a loaded text does); no change counted yet.
    void Page(const std::string& utf8) {
        window.SetSearchTextUnicode(utf8);
        window.search.changes = 0;
    }
    std::string PageText() const { return window.SearchTextUnicode(); }
};

}  // namespace

TEST_F(LookAlikeCommandsTest, MirrorRewritesTheCoveredWordsByTheSearchOptions) {
    const struct {
        const char* name;
        std::string text;
        std::int16_t minLength;
        bool latinAlsoAllowed;
        bool knownOnly;
        std::string dictionary;
        std::string expected;
        std::int64_t words;
    } cases[] = {
        {"covered words, everything between them kept", "Орех, сахар — и \"рос\"!\r\nкот «хор»\r\n", 3, false, false,
         "", "Opex, caxap — и \"poc\"!\r\nкот «хор»\r\n", 3},
        {"the minimum length is the search option's", "орех сахар рос", 5, false, false, "", "орех caxap рос", 1},
        {"a Latin letter keeps its word without latinAlsoAllowed", "сaхар", 3, false, false, "", "сaхар", 0},
        {"with latinAlsoAllowed the Latin letter counts as covered", "сaхар", 3, true, false, "", "caxap", 1},
        {"known only: the dictionary's Latin forms, case ignored", "орех сахар", 3, false, true, "CAXAP\r\n",
         "орех caxap", 1},
        {"the case switches of the search do not apply", "Сор сор", 3, false, false, "", "Cop cop", 2},
    };
    for (const auto& c : cases) {
        Page(c.text);
        window.dictionary.text = c.dictionary;
        options.minWordLength = c.minLength;
        options.latinAlsoAllowed = c.latinAlsoAllowed;
        options.upperCase = options.lowerCase = true;  // ignored
        const app::RewriteOutcome outcome = app::MirrorSearchTextCommand(window, options, c.knownOnly);
        EXPECT_FALSE(outcome.failure) << c.name;
        EXPECT_EQ(PageText(), c.expected) << c.name;
        EXPECT_EQ(outcome.rewrittenWords, c.words) << c.name;
        // A rewrite is one assignment of the whole text; no change, no assignment.
        EXPECT_EQ(window.search.changes, c.words ? 1 : 0) << c.name;
    }
}

TEST_F(LookAlikeCommandsTest, CharactersTheCodePageLacksStayAndTheirWordsAreLeftAlone) {
    // "✓" and the combining acute accent have no Windows-1251 form; the
    // working text shows them as the byte 0x98, which even a rule for that
    // byte must not rewrite.
    window.rules.Strings().SetText(W(kRules) + "\x98=z\r\n");
    const std::string text = "✓ сахар✓ орех ро́с хор ✓\r\n";
    Page(text);
    EXPECT_EQ(app::MirrorSearchTextCommand(window, options, false).rewrittenWords, 2);
    EXPECT_EQ(PageText(), "✓ сахар✓ opex ро́с xop ✓\r\n");

    // Restored with the dictionary of the Latin forms, the text is what it was.
    window.dictionary.text = "opex\r\nxop\r\n";
    EXPECT_EQ(app::RestoreSearchTextCommand(window).rewrittenWords, 2);
    EXPECT_EQ(PageText(), text);

    // A mixed word holding such a character is neither restored nor found.
    Page("сaхар✓ сaхар");
    EXPECT_EQ(app::DetectLookAlikesCommand(window).size(), 1u);
    EXPECT_EQ(app::RestoreSearchTextCommand(window).rewrittenWords, 1);
    EXPECT_EQ(PageText(), "сaхар✓ сахар");
}

TEST_F(LookAlikeCommandsTest, ABrokenRuleFailsTheMirrorAndLeavesTheText) {
    window.rules.Strings().SetText(W("а=a\r\n=x\r\nс=c\r\n"));  // an empty key on line 2
    Page("сахар");
    const app::RewriteOutcome outcome = app::MirrorSearchTextCommand(window, options, false);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->cause, SearchFailure::Cause::EmptyKey);
    EXPECT_EQ(outcome.failure->ruleIndex, 1);
    EXPECT_EQ(PageText(), "сахар");
    EXPECT_EQ(window.search.changes, 0);
    // Restore reads no rule that can break it.
    EXPECT_FALSE(app::RestoreSearchTextCommand(window).failure);
}

TEST_F(LookAlikeCommandsTest, RestoreTakesMixedWordsAndTheDictionarysLatinWords) {
    window.dictionary.text = "OPEX\r\n";
    Page("сaxap opex Opex pop, xop\r\n");
    const app::RewriteOutcome outcome = app::RestoreSearchTextCommand(window);
    EXPECT_EQ(outcome.rewrittenWords, 3);
    // Latin words the dictionary lacks stay Latin; the dictionary check ignores case.
    EXPECT_EQ(PageText(), "сахар орех Орех pop, xop\r\n");
    EXPECT_EQ(window.search.changes, 1);

    // Nothing left to restore: no assignment.
    EXPECT_EQ(app::RestoreSearchTextCommand(window).rewrittenWords, 0);
    EXPECT_EQ(window.search.changes, 1);
}

TEST_F(LookAlikeCommandsTest, DetectFindsWhatRestoreChangesWherePageShowsIt) {
    window.dictionary.text = "opex\r\n";
    const std::string text = "✓ сaxap,\r\nвот opex и pop\rcoк";
    Page(text);
    const std::vector<app::FoundLookAlike> found = app::DetectLookAlikesCommand(window);
    ASSERT_EQ(found.size(), 3u);
    const struct {
        std::string word;
        std::int64_t line, column;
        std::string restored;
    } expected[] = {{"сaxap", 1, 3, W("сахар")}, {"opex", 2, 5, W("орех")}, {"coк", 3, 1, W("сок")}};
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(text.substr(found[i].begin, found[i].end - found[i].begin), expected[i].word) << i;
        EXPECT_EQ(found[i].line, expected[i].line) << i;
        EXPECT_EQ(found[i].column, expected[i].column) << i;
        EXPECT_EQ(found[i].restored, expected[i].restored) << i;
    }
    EXPECT_EQ(window.search.changes, 0) << "detect changes nothing";

    // Each found word replaced by its restored form is restore's text.
    std::string replaced = text;
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        replaced.replace(it->begin, it->end - it->begin, Cp1251ToUtf8(it->restored));
    app::RestoreSearchTextCommand(window);
    EXPECT_EQ(PageText(), replaced);
    EXPECT_TRUE(app::DetectLookAlikesCommand(window).empty());
}
