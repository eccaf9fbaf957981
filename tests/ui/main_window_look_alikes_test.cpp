// The look-alike commands in the main window end to end: through the Поиск
// menu and the search page's tool buttons, on a text loaded from a UTF-8
// file, with Undo, highlights, the count and next / previous.
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "tests/support/cp1251.h"
#include "tests/ui/ui_test_util.h"
#include "ui/file_dialogs.h"
#include "ui/look_alike_marks.h"
#include "ui/main_window.h"

namespace fs = std::filesystem;
using namespace zerkalon;
using test::W;
using zerkalon::ui::Command;
using zerkalon::ui::MainWindow;

namespace {

// Drives the look-alike commands through a real main window: rewriting words in Latin letters,
// restoring Cyrillic, finding replaced words and stepping between them. The fixture writes rules
// and a dictionary into the test's folder before the window starts, and loads a text by queueing a
// dialog answer and then clicking the load button, in that order. Results are read back from the
// text area, the status bar and the marks. Message boxes are recorded, so a refusal is checked
// without anyone pressing a button.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// а е о р с у х.
const char* const kRules = "а=a\r\nе=e\r\nо=o\r\nр=p\r\nс=c\r\nу=y\r\nх=x\r\n";

class MainWindowLookAlikesTest : public uitest::ProgramFolderTest {
protected:
    // Hides the base method of the same name, hence the qualified call below. The files go first
    // because the window reads them while starting; without an argument the dictionary file is
    // empty.
    std::unique_ptr<MainWindow> Start(const std::string& dictionary = {}) {
        WriteFile(dir / "default.zkp", W(kRules));
        WriteFile(dir / "default.zkw", dictionary);
        return ProgramFolderTest::Start();
    }
    // The search page's text from a UTF-8 file, through the load command.
    void Load(MainWindow& form, const std::string& utf8) {
        const fs::path file = dir / "text.txt";
        WriteFile(file, utf8);
        ui::QtFileDialogs::QueueAnswerForTesting(file.string());
        form.button(Command::LoadText)->click();
        // Callers give multi-line texts CR LF line ends, since the area holds LF text as CR LF and
        // a bare LF would fail here. A fatal failure leaves this helper, not the calling test.
        ASSERT_EQ(form.resultsEdit()->Utf8Text(), utf8);
    }
    static QAction* Entry(MainWindow& form, const char* text) {
        for (QAction* action : form.SearchMenu()->actions())
            if (action->text() == U(text)) return action;
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // added by hand and null is returned.
        ADD_FAILURE() << "no menu entry " << text;
        return nullptr;
    }
    // The search page's status bar message (in place of the counts).
    static QString Status(MainWindow& form) {
        return form.findChild<QStatusBar*>(QStringLiteral("resultsStatusBar"))->currentMessage();
    }

    // Being a member of the fixture, it also covers the boxes raised while the window starts.
    uitest::BoxRecorder boxes;
};

}  // namespace

TEST_F(MainWindowLookAlikesTest, TheCommandsHaveButtonsWithPicturesAndHintsAndMenuEntries) {
    auto form = Start();
    const struct {
        Command command;
        const char* entry;
        const char* hint;
    } commands[] = {
        {Command::Mirror, "Переписать латиницей", "Переписать слова латинскими буквами-двойниками"},
        {Command::MirrorKnown, "Переписать латиницей слова из словаря", "Переписать латиницей только слова из словаря"},
        {Command::Restore, "Вернуть кириллицу", "Вернуть кириллицу в подменённых словах"},
        {Command::DetectLookAlikes, "Найти подменённые слова", "Найти подменённые слова"},
        {Command::NextLookAlike, "Следующее подменённое слово", "Следующее подменённое слово"},
        {Command::PreviousLookAlike, "Предыдущее подменённое слово", "Предыдущее подменённое слово"},
    };
    QWidget* searchBar = form->findChild<QWidget*>(QStringLiteral("searchToolBar"));
    for (const auto& c : commands) {
        QToolButton* button = form->button(c.command);
        ASSERT_NE(button, nullptr) << c.entry;
        EXPECT_EQ(button->parentWidget(), searchBar) << c.entry;
        EXPECT_EQ(button->toolTip(), U(c.hint));
        EXPECT_FALSE(button->icon().isNull()) << c.entry;
        QAction* entry = Entry(*form, c.entry);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->icon().isNull()) << c.entry;
    }
    EXPECT_EQ(Entry(*form, "Следующее подменённое слово")->shortcut().toString(), "F3");
    EXPECT_EQ(Entry(*form, "Предыдущее подменённое слово")->shortcut().toString(), "Shift+F3");
    // The look-alike entries stand after a separator, below the search's own.
    const QList<QAction*> entries = form->SearchMenu()->actions();
    const qsizetype mirror = entries.indexOf(Entry(*form, "Переписать латиницей"));
    // Guards the index below: indexOf gives -1 for a missing entry, and 0 would leave nothing
    // before it.
    ASSERT_GT(mirror, 0);
    EXPECT_TRUE(entries[mirror - 1]->isSeparator());
}

TEST_F(MainWindowLookAlikesTest, EachRewriteIsOneUndoStepAndKeepsForeignCharacters) {
    auto form = Start("opex\r\ncaxap\r\nxop\r\n");
    // "✓" has no Windows-1251 form; the text area keeps it through both rewrites.
    // "да" keeps a Cyrillic word beside the words mirrored whole.
    const std::string text = "орех ✓ сахар, да\r\nвторая строка: хор\r\n";
    Load(*form, text);
    // Moving off the search page first gives the command something to switch back from; otherwise
    // the page check below would prove nothing.
    form->pages()->setCurrentIndex(0);

    Entry(*form, "Переписать латиницей")->trigger();
    const std::string mirrored = "opex ✓ caxap, да\r\nвторая строка: xop\r\n";
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), mirrored);
    EXPECT_EQ(form->pages()->currentIndex(), 2) << "the command shows the page it works on";
    // орех, сахар and хор consist wholly of letters with a rule. "да", "вторая" and "строка" each
    // hold a letter without one, such as д or т, and stay whole.
    EXPECT_EQ(Status(*form), U("Переписано латиницей слов: 3"));
    form->resultsEdit()->undo();
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), text) << "one Undo takes back the whole rewrite";
    form->resultsEdit()->redo();
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), mirrored);

    form->button(Command::Restore)->click();
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), text) << "restored with the dictionary of the Latin forms";
    EXPECT_EQ(Status(*form), U("Возвращена кириллица в словах: 3"));
    form->resultsEdit()->undo();
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), mirrored);

    // Only the dictionary's words: "caxap" is no longer in it.
    form->dictionaryEdit()->SetText("opex\r\nxop\r\n");
    form->resultsEdit()->SetUtf8Text(text);
    form->button(Command::MirrorKnown)->click();
    // The rules could rewrite сахар as well; it stays because its Latin form was taken out of the
    // dictionary.
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), "opex ✓ сахар, да\r\nвторая строка: xop\r\n");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowLookAlikesTest, DetectHighlightsCountsAndVisitsTheWordsUntilTheTextChanges) {
    auto form = Start("opex\r\n");
    // Two mixed words; "opex" the dictionary holds, beside a Cyrillic word.
    const std::string text = "сaxap и coк,\r\nopex pop да 1\r\n";
    Load(*form, text);
    ui::LookAlikeMarks& marks = *form->lookAlikeMarks();
    EXPECT_FALSE(form->button(Command::NextLookAlike)->isEnabled()) << "nothing to visit yet";

    form->button(Command::DetectLookAlikes)->click();
    // The two mixed words count by themselves, while the wholly Latin "opex" counts because the
    // dictionary holds it.
    ASSERT_EQ(marks.Count(), 3u);
    EXPECT_EQ(Status(*form), U("Найдено подменённых слов: 3 (F3 — следующее)"));
    // Offsets in the UTF-8 string serve as positions in the area. The first word is one two-byte
    // letter and four single bytes, 6 in all, so +5 is its last byte and +6 the space after it.
    const auto at = [&](const char* word) { return static_cast<long>(text.find(word)); };
    EXPECT_TRUE(marks.IsMarked(at("сaxap")));
    EXPECT_TRUE(marks.IsMarked(at("сaxap") + 5)) << "to the word's last byte";
    EXPECT_FALSE(marks.IsMarked(at("сaxap") + 6));
    EXPECT_TRUE(marks.IsMarked(at("coк")));
    EXPECT_TRUE(marks.IsMarked(at("opex")));
    EXPECT_FALSE(marks.IsMarked(at("pop"))) << "Latin and not in the dictionary";
    EXPECT_TRUE(form->button(Command::NextLookAlike)->isEnabled());
    EXPECT_TRUE(Entry(*form, "Предыдущее подменённое слово")->isEnabled());

    // F3 and Shift+F3 from the start of the text, round at the ends.
    form->activateWindow();
    // The shortcuts need an active window, so the activation gets a moment to take effect.
    QTest::qWait(20);
    const auto selected = [&] { return form->resultsEdit()->selectedText(); };
    // Three presses visit the words in order and the fourth wraps to the first. Shift+F3 from
    // there wraps back to the last word and then reaches the second.
    for (const auto& [key, mods, word] :
         {std::tuple{Qt::Key_F3, Qt::NoModifier, "сaxap"}, std::tuple{Qt::Key_F3, Qt::NoModifier, "coк"},
          std::tuple{Qt::Key_F3, Qt::NoModifier, "opex"}, std::tuple{Qt::Key_F3, Qt::NoModifier, "сaxap"},
          std::tuple{Qt::Key_F3, Qt::ShiftModifier, "opex"}, std::tuple{Qt::Key_F3, Qt::ShiftModifier, "coк"}}) {
        QTest::keyClick(form.get(), key, mods);
        EXPECT_EQ(selected(), U(word));
    }
    // The message gives the word in Cyrillic, while the selection above is the mixed form that
    // stands in the text.
    EXPECT_EQ(Status(*form), U("Слово 2 из 3, строка 1: сок"));
    form->button(Command::NextLookAlike)->click();
    EXPECT_EQ(selected(), U("opex"));

    // Any edit leaves no stale marks: typing, then a rewrite.
    QTest::keyClick(form->resultsEdit(), Qt::Key_End);
    QTest::keyClick(form->resultsEdit(), Qt::Key_X);
    QTest::qWait(10);
    EXPECT_EQ(marks.Count(), 0u);
    // The typing went to the end of the second line, so the first word's offset still holds.
    EXPECT_FALSE(marks.IsMarked(at("сaxap")));
    EXPECT_TRUE(Status(*form).isEmpty());
    EXPECT_FALSE(form->button(Command::NextLookAlike)->isEnabled());
    EXPECT_FALSE(Entry(*form, "Следующее подменённое слово")->isEnabled());

    form->button(Command::DetectLookAlikes)->click();
    // The typed x only turned "1" into "1x", which adds no find.
    ASSERT_EQ(marks.Count(), 3u);
    form->button(Command::Restore)->click();
    EXPECT_EQ(marks.Count(), 0u);
    EXPECT_FALSE(marks.IsMarked(at("сaxap")));
    form->button(Command::DetectLookAlikes)->click();
    EXPECT_EQ(marks.Count(), 0u);
    EXPECT_EQ(Status(*form), U("Подменённых слов не найдено"));
}

TEST_F(MainWindowLookAlikesTest, RestoreFollowsLetterCaseAndTheLexiconCheck) {
    // Here в and В share the Latin B, with the small letter listed first, so taking the first
    // matching rule would give "вот" for "Boт". The right case has to come from the word itself.
    WriteFile(dir / "default.zkp", W("в=B\r\nВ=B\r\nн=H\r\nН=H\r\nе=e\r\nо=o\r\nс=c\r\nС=C\r\nк=k\r\n"));
    WriteFile(dir / "default.zkw", "");
    // The base method is called directly because the fixture's own Start would overwrite these two
    // files.
    auto form = ProgramFolderTest::Start();
    QAction* lexicon = Entry(*form, "Сверять со словарями hunspell");
    ASSERT_TRUE(lexicon);
    EXPECT_TRUE(lexicon->isCheckable());
    EXPECT_TRUE(lexicon->isChecked()) << "on by default";
    Load(*form, "Boт и Hет, CHГ; да cok\r\n");
    form->button(Command::Restore)->click();
    // "cok" is Latin throughout, so unlike the mixed words it does not show by its letters that it
    // was replaced. With an empty dictionary the lexicon is the one ground for restoring it.
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), "Вот и Нет, СНГ; да сок\r\n") << "\"сок\" is a Russian word";
    // Puts the Latin forms back so that both restores start from the same text.
    form->resultsEdit()->undo();
    lexicon->trigger();
    EXPECT_FALSE(lexicon->isChecked());
    form->button(Command::Restore)->click();
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), "Вот и Нет, СНГ; да cok\r\n") << "no lexicon, no dictionary";
}

TEST_F(MainWindowLookAlikesTest, RefusalsAndABrokenRuleAreShownAsForASearchRun) {
    auto form = Start();
    form->button(Command::Mirror)->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, U("Внимание")) << "no text yet, as the search start says";

    WriteFile(dir / "broken.zkp", W("а=a\r\n=x\r\n"));  // an empty key on line 2
    ui::QtFileDialogs::QueueAnswerForTesting((dir / "broken.zkp").string());
    form->button(Command::LoadRules)->click();
    Load(*form, "сахар");
    form->button(Command::Mirror)->click();
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].caption, U("Ошибка!"));
    EXPECT_EQ(boxes.boxes[1].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.boxes[1].text.contains(U("Правило в строке 2: \"=x\""))) << boxes.boxes[1].text.toStdString();
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), "сахар") << "the text stays as it was";
}
