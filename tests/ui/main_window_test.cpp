// The main window end to end: start-up and close through the settings file,
// every command through the dialog seam, status texts, the enabling of
// "Занести в словарь", the start command and the general error display.
#include "ui/main_window.h"

#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include "storage/ini_file.h"
#include "storage/text_area.h"
#include "storage/text_encodings.h"
#include "tests/support/cp1251.h"
#include "tests/ui/ui_test_util.h"
#include "ui/file_dialogs.h"
#include "ui/images.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"
#include "ui/up_down.h"

namespace fs = std::filesystem;
using namespace zerkalon;
using test::W;
using zerkalon::ui::MainWindow;
using zerkalon::ui::ProgressDialog;
using zerkalon::ui::QtFileDialogs;

namespace {

// Runs the main window in a program folder made for the test and checks what it shows, writes and
// refuses. A test writes its files before Start when the window should find them, queues dialog
// answers before the click that asks for them, then compares widgets, files on disk and recorded
// boxes. A search run blocks inside the start button's click, so PressProcButton must be armed
// beforehand to press the processing window's button from a timer. Text() and the rule files are
// compared as Windows-1251 bytes, Utf8Text() as UTF-8.
const char* const kRules = "\xE0=a\r\n\xE5=e\r\n\xEE=o\r\n\xF0=p\r\n\xF1=c\r\n\xF3=y\r\n\xF5=x\r\n";  // а е о р с у х

// Binary mode keeps line ends and byte order marks as they were written. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A program folder of its own for each test, and scripted dialogs and boxes.
class MainWindowTest : public uitest::ProgramFolderTest {
protected:
    // The settings file lies in the program folder itself. It need not exist, and some tests check
    // that it does not.
    std::string Ini() const { return (dir / "zerkalon.ini").string(); }
    // Converts the label's text back to Windows-1251 so that it can be compared with W(...)
    // literals.
    std::string Status2(MainWindow& f) const { return ui::FromQString(f.resultsStatus()->text()); }

    // Plain messages collect in its boxes and choices in its questions; plannedAnswers supplies
    // the button texts to answer the latter with, in order.
    uitest::BoxRecorder boxes;
};

}  // namespace

TEST_F(MainWindowTest, StartsWithoutSettingsOrDataFiles) {
    auto form = Start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zerkalon"));
    EXPECT_EQ(form->appDir(), dir.string());
    EXPECT_EQ(form->dictionaryPathLabel()->text(), QStringLiteral("File not found!"));
    EXPECT_EQ(form->rulesPathLabel()->text(), QStringLiteral("File not found!"));
    EXPECT_EQ(form->textPathLabel()->text(), U("Загрузите текст"));
    EXPECT_EQ(form->minWordLengthEdit()->text(), QStringLiteral("3"));
    for (QCheckBox* box : {form->upperCaseBox(), form->uniqueOnlyBox(), form->lowerCaseBox(), form->latinAlsoBox()})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(form->pages()->currentIndex(), 0);
    EXPECT_FALSE(form->button(ui::Command::AddToDictionary)->isEnabled());
    EXPECT_TRUE(form->dictionaryStatus()->text().isEmpty()) << "blank until the dictionary first changes";
    EXPECT_EQ(form->rulesGrid()->Table().LineCount(), 1) << "the one empty rule of a new window";
    const WindowBounds b = form->outerBounds();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{b.left, b.top, b.width, b.height}), (std::array{20, 20, 500, 500}));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(fs::exists(Ini())) << "start-up writes nothing";
}

TEST_F(MainWindowTest, StartsFromTheSettingsFileAndTheDefaultFiles) {
    WriteFile(dir / "default.zkp", kRules);
    WriteFile(dir / "default.zkw", W("кот\r\nпёс\r\n"));
    WriteFile(dir / "mine.zkp", "\xE0=a\r\n");
    // Each entry tries one rule of reading: an existing rules path wins over default.zkp, a
    // missing dictionary falls back to default.zkw, 250 is cut to the top length of 100,
    // UpperCase=2 counts as on and LatAlso=yes as off. The options' section is in small letters
    // here and is read all the same.
    WriteFile(Ini(), "[Files]\r\nRulez=" + (dir / "mine.zkp").string() +
                         "\r\nDictionary=" + (dir / "gone.zkw").string() +
                         "\r\n[settings]\r\nMinWordLength=250\r\nUpperCase=2\r\nLatAlso=yes\r\n"
                         "[Sizes]\r\nHeight=420\r\nWidth=610\r\nTop=33\r\nLeft=44\r\n");
    auto form = Start();
    EXPECT_EQ(form->rulesGrid()->Table().Strings().Lines(), std::vector<std::string>{"\xE0=a"});
    EXPECT_EQ(form->rulesPathLabel()->text(), ui::PathToQString((dir / "mine.zkp").string()));
    EXPECT_EQ(form->dictionaryEdit()->Text(), W("кот\r\nпёс\r\n"));
    EXPECT_EQ(form->dictionaryPathLabel()->text(), ui::PathToQString((dir / "default.zkw").string()));
    // Line breaks count as characters: 3 + 2 for each of the two lines gives 10.
    EXPECT_EQ(ui::FromQString(form->dictionaryStatus()->text()), W("Количество строк: 2, Количество символов: 10"));
    EXPECT_EQ(form->minWordLengthEdit()->text(), QStringLiteral("100"));
    EXPECT_TRUE(form->upperCaseBox()->isChecked());
    EXPECT_FALSE(form->latinAlsoBox()->isChecked());
    const WindowBounds b = form->outerBounds();
    EXPECT_EQ((std::array{b.left, b.top, b.width, b.height}), (std::array{44, 33, 610, 420}));
}

// Stored 32767/-32767 once put the window off-screen.
TEST_F(MainWindowTest, StoredPositionsAreClampedToBeVisible) {
    auto form = Start();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The first two cases lie far beyond opposite corners, so the position must move. The third is
    // larger than an ordinary screen, so the size must shrink too.
    for (const WindowBounds stored : {WindowBounds{32767, 32767, 500, 400}, WindowBounds{-32767, -32767, 500, 400},
                                      WindowBounds{0, 0, 100000, 100000}}) {
        form->setOuterBounds(stored);
        const WindowBounds b = form->outerBounds();
        // A rectangle contains another when all four edges fit, so a window that is partly visible
        // fails here.
        EXPECT_TRUE(area.contains(QRect(b.left, b.top, b.width, b.height)))
            << b.left << "," << b.top << " " << b.width << "x" << b.height;
    }
}

TEST_F(MainWindowTest, ClosingWritesGeometryAndOptions) {
    auto form = Start();
    form->minWordLengthSpin()->SetPosition(7);
    form->uniqueOnlyBox()->setChecked(true);
    form->latinAlsoBox()->setChecked(true);
    form->setOuterBounds({30, 40, 520, 480});
    // The button closes the window but does not destroy it: the test still owns the object and can
    // ask about it afterwards.
    form->button(ui::Command::Exit)->click();
    EXPECT_FALSE(form->isVisible());
    IniFile ini(Ini());
    EXPECT_EQ(ini.ReadInteger("Settings", "MinWordLength", 0), 7);
    // The "?" default tells a key that was never written from one stored as "0".
    EXPECT_EQ(ini.ReadString("Settings", "UpperCase", "?"), "0");
    EXPECT_EQ(ini.ReadString("Settings", "UniqOnly", "?"), "1");
    EXPECT_EQ(ini.ReadString("Settings", "LatAlso", "?"), "1");
    EXPECT_EQ(ini.ReadInteger("Sizes", "Width", 0), 520);
    EXPECT_EQ(ini.ReadInteger("Sizes", "Left", 0), 30);
    // Closing stores sizes and options, while paths are stored by the load and save commands. None
    // of those ran, so the section must be absent.
    EXPECT_EQ(ReadFile(Ini()).find("[Files]"), std::string::npos);
}

TEST_F(MainWindowTest, TheCloseBoxWritesTheSettingsLikeTheExitButton) {
    auto form = Start();
    form->minWordLengthSpin()->SetPosition(9);
    form->close();
    EXPECT_EQ(IniFile(Ini()).ReadInteger("Settings", "MinWordLength", 0), 9);
}

TEST_F(MainWindowTest, DictionaryCommandsLoadSaveAndStoreThePath) {
    auto form = Start();
    const fs::path in = dir / "words.zkw";
    // Mixes LF, a lone CR, an empty line and a last line without a break, and repeats two words in
    // the other letter case.
    WriteFile(in, "b\nA\n\na\rB");
    QtFileDialogs::QueueAnswerForTesting(in.string());
    form->button(ui::Command::LoadDictionary)->click();
    // Loading changes the line ends and nothing else: the order, the repeats and the empty line
    // stay, and no break is added at the end.
    EXPECT_EQ(form->dictionaryEdit()->Text(), "b\r\nA\r\n\r\na\r\nB");
    // The path is stored by the load itself, not when the window closes.
    EXPECT_EQ(IniFile(Ini()).ReadString("Files", "Dictionary", ""), in.string());
    EXPECT_FALSE(form->dictionaryPathLabel()->text().isEmpty());

    const fs::path out = dir / "saved.zkw";
    QtFileDialogs::QueueAnswerForTesting(out.string());
    form->button(ui::Command::SaveDictionary)->click();
    // Saving drops the empty line, sorts, and keeps the first spelling of words that differ in
    // case: of b, A, a, B there remain A, which came before a, and b, which came before B. The
    // area takes on the same tidied list as the file.
    EXPECT_EQ(form->dictionaryEdit()->Text(), "A\r\nb\r\n");
    EXPECT_EQ(ReadFile(out), "A\r\nb\r\n");
    EXPECT_EQ(IniFile(Ini()).ReadString("Files", "Dictionary", ""), out.string());

    const auto& requests = QtFileDialogs::RequestsForTesting();
    // Fatal, because the next lines index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].save);
    EXPECT_TRUE(requests[1].save);
    for (const auto& r : requests) {
        EXPECT_EQ(r.setup.defaultExtension, "zkw");
        EXPECT_EQ(r.setup.initialName, "*.zkw");
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowTest, RulesCommandsLoadIntoTheGridAndSaveFromIt) {
    auto form = Start();
    const fs::path in = dir / "r.zkp";
    WriteFile(in, kRules);
    QtFileDialogs::QueueAnswerForTesting(in.string());
    form->button(ui::Command::LoadRules)->click();
    // Seven rules give exactly seven rows, so the empty rule of a new window is replaced, not kept
    // beside them.
    EXPECT_EQ(form->rulesGrid()->model()->rowCount(), 7);
    EXPECT_EQ(form->rulesGrid()->model()->index(0, 0).data().toString(), U("а"));
    const fs::path out = dir / "copy.zkp";
    QtFileDialogs::QueueAnswerForTesting(out.string());
    form->button(ui::Command::SaveRules)->click();
    EXPECT_EQ(ReadFile(out), kRules);
    // Saving under a new name also makes the copy the rules file that the settings name for the
    // next start.
    EXPECT_EQ(IniFile(Ini()).ReadString("Files", "Rulez", ""), out.string());
    EXPECT_EQ(QtFileDialogs::RequestsForTesting().back().setup.initialName, "*.zkp");
}

TEST_F(MainWindowTest, ACancelledDialogChangesNothing) {
    auto form = Start();
    for (ui::Command command : {ui::Command::LoadDictionary, ui::Command::SaveDictionary, ui::Command::LoadRules,
                                ui::Command::SaveRules, ui::Command::LoadText}) {
        // An empty answer stands for a dialog the user cancelled; one is queued for each command.
        QtFileDialogs::QueueAnswerForTesting(std::nullopt);
        form->button(command)->click();
    }
    // Shows that all five commands did ask, so the unchanged state below comes from the cancel and
    // not from buttons that did nothing.
    EXPECT_EQ(QtFileDialogs::RequestsForTesting().size(), 5u);
    EXPECT_FALSE(fs::exists(Ini()));
    EXPECT_EQ(form->dictionaryPathLabel()->text(), QStringLiteral("File not found!"));
    EXPECT_EQ(form->textPathLabel()->text(), U("Загрузите текст"));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowTest, SourceTextEnablesAddingAndTheClearCommandEmptiesIt) {
    auto form = Start();
    const fs::path text = dir / "text.txt";
    WriteFile(text, W("сор хор\n"));
    QtFileDialogs::QueueAnswerForTesting(text.string());
    form->button(ui::Command::LoadText)->click();
    EXPECT_EQ(form->textPathLabel()->text(), ui::PathToQString(text.string()));
    EXPECT_EQ(form->resultsEdit()->Text(), W("сор хор\r\n"));
    // The file's single LF becomes CR LF in the area, so the count is 3 + 1 + 3 + 2 = 9, one more
    // than the file's bytes.
    EXPECT_EQ(Status2(*form), W("Количество строк: 1, Количество символов: 9"));
    EXPECT_TRUE(form->button(ui::Command::AddToDictionary)->isEnabled()) << "enabled by the text, before any run";
    EXPECT_EQ(QtFileDialogs::RequestsForTesting().back().setup.defaultExtension, "txt");
    EXPECT_EQ(ReadFile(Ini()).find("[Files]"), std::string::npos)
        << "a source text is no start-up file: only its recent-files entry is stored";

    form->button(ui::Command::Clear)->click();
    EXPECT_TRUE(form->resultsEdit()->IsEmpty());
    EXPECT_EQ(Status2(*form), W("Количество строк: 0, Количество символов: 0"));
    EXPECT_FALSE(form->button(ui::Command::AddToDictionary)->isEnabled());
    // Clearing empties the area but leaves the path label naming the file loaded last.
    EXPECT_EQ(form->textPathLabel()->text(), ui::PathToQString(text.string()));

    form->resultsEdit()->SetText("\r\n");
    EXPECT_TRUE(form->button(ui::Command::AddToDictionary)->isEnabled()) << "a line break alone is text";
}

TEST_F(MainWindowTest, AddingToTheDictionaryMergesAndShowsTheDictionaryPage) {
    auto form = Start();
    // "Кот" and "кот" differ in letter case alone, which lets the merge show that they count as
    // one word.
    form->dictionaryEdit()->SetText(W("Кот\r\nпёс\r\n"));
    form->resultsEdit()->SetText(W("кот\r\nАист\r\n"));
    form->pages()->setCurrentIndex(2);
    ASSERT_TRUE(form->button(ui::Command::AddToDictionary)->isEnabled());
    form->button(ui::Command::AddToDictionary)->click();
    // The dictionary's own spelling "Кот" survives, the new "Аист" is added, and the result is
    // sorted.
    EXPECT_EQ(form->dictionaryEdit()->Text(), W("Аист\r\nКот\r\nпёс\r\n"));
    EXPECT_EQ(form->resultsEdit()->Text(), W("кот\r\nАист\r\n"));
    // The words stay in the area, yet the button goes off until the text changes, so the same
    // words are not offered twice.
    EXPECT_FALSE(form->button(ui::Command::AddToDictionary)->isEnabled());
    EXPECT_EQ(form->pages()->currentIndex(), 0);
}

TEST_F(MainWindowTest, AFailedCommandShowsItsErrorAndTheProgramGoesOn) {
    auto form = Start();
    form->resultsEdit()->SetText("keep");
    // The path is named but the file is not created, so opening it fails.
    const fs::path missing = dir / "missing.txt";
    QtFileDialogs::QueueAnswerForTesting(missing.string());
    form->button(ui::Command::LoadText)->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, ui::PathToQString("Cannot open file " + missing.string() + "."));
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Zerkalon"));
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(form->textPathLabel()->text(), U("Загрузите текст")) << "the label names the text shown";
    EXPECT_EQ(form->resultsEdit()->Text(), "keep");
}

TEST_F(MainWindowTest, ATextBeyondTheAreasCapacityIsRefusedAndTheAreaKeepsItsText) {
    auto form = Start();
    form->resultsEdit()->SetText("keep");
    const fs::path big = dir / "big.txt";
    {
        // Lines of letters, no NUL, just past the capacity.
        std::ofstream out(big, std::ios::binary);
        // 1022 letters and a line break make 1024 bytes. The loop goes on while the total is at or
        // below the capacity, so it ends at most one line beyond it.
        const std::string line = std::string(1022, 'a') + "\r\n";
        for (std::size_t written = 0; written <= kTextAreaCapacity; written += line.size()) out << line;
    }
    QtFileDialogs::QueueAnswerForTesting(big.string());
    form->button(ui::Command::LoadText)->click();
    // Removed before the checks, because a failing ASSERT would leave the test and skip a later
    // removal.
    fs::remove(big);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Text is larger than a text area holds."));
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(form->resultsEdit()->Text(), "keep");
    // The status line must still describe the old text, "keep" being one line of four characters,
    // and not the refused file.
    EXPECT_EQ(Status2(*form), W("Количество строк: 1, Количество символов: 4"));
}

// The last byte decides: one above '.' gets a stop, others do not, so ')' and '!' stay bare while
// '7' is followed by one. The last case ends in а, byte 0xE0 in Windows-1251, which has to compare
// as above '.'; as a negative signed char it would not. An empty message stays empty.
TEST(ErrorDisplay, AppendsAFullStopAfterALetterOrDigitOnly) {
    struct Case {
        std::string message, shown;
    };
    const Case cases[] = {
        {"The file was not written completely", "The file was not written completely."},
        {"List index out of bounds (5)", "List index out of bounds (5)"},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"", ""},
        {"value 7", "value 7."},
        {"a-", "a-"},   // '-' is below '.'
        {"a/", "a/."},  // '/' is above '.'
        {W("ошибка"), W("ошибка") + "."},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::WithFullStop(c.message), c.shown) << c.message;
}

TEST_F(MainWindowTest, StartRefusesWithoutRulesBeforeItRefusesWithoutText) {
    auto form = Start();
    // A new window holds one empty rule, so the list is cleared to get a window with no rules at
    // all.
    form->rulesGrid()->Table().Strings().Clear();
    form->rulesGrid()->Refresh();
    // The first press meets neither rules nor text, the second text without rules, the third rules
    // without text. The first shows the order of the checks, since both refusals would apply.
    form->button(ui::Command::StartSearch)->click();
    form->resultsEdit()->SetText("x");
    form->button(ui::Command::StartSearch)->click();
    form->rulesGrid()->Table().Strings().Add("\xE0=a");
    form->resultsEdit()->SetText("");
    form->button(ui::Command::StartSearch)->click();
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(ui::FromQString(boxes.boxes[0].text), W("Правила не загружены!"));
    EXPECT_EQ(ui::FromQString(boxes.boxes[1].text), W("Правила не загружены!"));
    EXPECT_EQ(ui::FromQString(boxes.boxes[2].text), W("Сначала загрузи текст для анализа!"));
    for (const auto& b : boxes.boxes) {
        EXPECT_EQ(b.caption, U("Внимание"));
        EXPECT_EQ(b.icon, QMessageBox::Information);
    }
}

namespace {

// Presses the processing window's button once for each condition, in turn,
// when that condition holds (polled while the window is up); records the
// operation line seen at each press.
void PressProcButton(std::vector<std::function<bool(ProgressDialog&)>> conditions, std::vector<std::string>* seen) {
    // The timer has no owner, since this helper returns before the run starts; it deletes itself
    // after the last press.
    auto* timer = new QTimer;
    // Shared through a pointer so that the count lives on after this function returns and can be
    // changed from the lambda, whose own captures are read-only.
    auto next = std::make_shared<std::size_t>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, conditions, next, seen] {
        ProgressDialog* proc = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ProgressDialog*>(w); p && p->isVisible()) proc = p;
        // Conditions are met strictly in order, with at most one press per tick. Until the window
        // is up and the current condition holds, the tick does nothing.
        if (!proc || !conditions[*next](*proc)) return;
        if (seen) seen->push_back(ui::FromQString(proc->LineLabel(ProgressLine::Operation)->text()));
        // The line was recorded above, before this click, because the click may close the window.
        proc->StopButton()->click();
        // deleteLater is needed because the timer is still inside its own signal here; deleting it
        // directly would pull it away under the running call.
        if (++*next == conditions.size()) timer->deleteLater();
    });
    // The ticks arrive while the start button's click is still waiting for the processing window,
    // whose event handling keeps the timer going.
    timer->start(5);
}

// Holds once a run has ended in whatever way: the tests below use it after completed, stopped and
// failed runs.
bool Done(ProgressDialog& p) { return p.RunDone(); }
bool Running(ProgressDialog& p) { return p.Running(); }

}  // namespace

TEST_F(MainWindowTest, ARunConvertsTheTextInTheProcessingWindow) {
    WriteFile(dir / "default.zkp", kRules);
    auto form = Start();
    form->dictionaryEdit()->SetText("xop\r\n");  // Latin, as words are stored
    // Of these words "и" is too short, к and т in "кот" and the capital Р in "Рох" have no rule,
    // хор becomes "xop", which the dictionary holds, and the second сор is a repeat. That leaves
    // one new word.
    form->resultsEdit()->SetText(W("сор, хор и кот. Рох сор"));
    form->uniqueOnlyBox()->setChecked(true);  // UniqOnly
    std::vector<std::string> seen;
    PressProcButton({Done}, &seen);
    form->button(ui::Command::StartSearch)->click();  // returns when the window has closed
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], W("Готово, найдено 1 новых слов!"));
    EXPECT_EQ(form->resultsEdit()->Text(), "cop\r\n") << "сор in Latin letters; хор is in the dictionary";
    EXPECT_EQ(Status2(*form), W("Количество строк: 1, Количество символов: 5"));
    EXPECT_TRUE(form->button(ui::Command::AddToDictionary)->isEnabled());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowTest, ThePressDuringARunStopsItAndASecondPressClosesTheWindow) {
    WriteFile(dir / "default.zkp", kRules);
    auto form = Start();
    std::string text;
    // Eight characters repeated 300 000 times make a text of 2 400 000, long enough for the 5 ms
    // polling to catch the run while it is still going.
    for (int i = 0; i < 300000; ++i) text += W("сор хор ");
    form->resultsEdit()->SetText(text);
    std::vector<std::string> seen;
    // First press while running, the second once the run has returned.
    PressProcButton({Running, Done}, &seen);
    form->button(ui::Command::StartSearch)->click();
    // Fatal, since the next check reads the second entry.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], W("Процесс прерван!"));
    EXPECT_LT(form->resultsEdit()->CharCount(), static_cast<long long>(text.size()));
}

TEST_F(MainWindowTest, ARunOnAnEmptyRuleEndsWithTheRunsOwnErrorMessage) {
    auto form = Start();  // the one empty rule of a new window
    form->resultsEdit()->SetText(W("слово"));
    // A failed run also leaves its window to be closed, hence the press; null means that the
    // operation line is not wanted.
    PressProcButton({Done}, nullptr);
    form->button(ui::Command::StartSearch)->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, U("Ошибка!"));
    EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
}

TEST_F(MainWindowTest, TheSpinnerKeepsItsLastValidValue) {
    auto form = Start();
    QLineEdit* edit = form->minWordLengthEdit();
    // Selecting everything first makes the typed keys replace the old value instead of adding to
    // it.
    auto typeText = [&](const char* t) {
        edit->selectAll();
        QTest::keyClicks(edit, t);
    };
    typeText("12");
    // The value passes through "1" on the way to 12. That is below the lowest length of 3, so the
    // old value stays in use until the second digit arrives.
    EXPECT_EQ(form->searchOptions().minWordLength, 12);
    // "2", "-5" and "0" lie below the lowest length and "ab" is no number. Each is left standing
    // in the box while the last valid value stays in use.
    for (const char* bad : {"2", "ab", "-5", "0"}) {
        typeText(bad);
        EXPECT_EQ(form->searchOptions().minWordLength, 12) << bad;
    }
    // Sends the signal that leaving the box would send; until then the box may go on showing the
    // rejected "0".
    emit edit->editingFinished();
    EXPECT_EQ(edit->text(), QStringLiteral("12")) << "the box shows the value in use again";
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(form->searchOptions().minWordLength, 13);
    form->minWordLengthSpin()->SetPosition(100);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(form->searchOptions().minWordLength, 100) << "no wrap-around";
    form->minWordLengthSpin()->SetPosition(3);
    // At the lower end, 3, a step down changes nothing, just as a step up changes nothing at 100.
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("3"));
}

TEST_F(MainWindowTest, EveryCommandHasAButtonWithItsHintAndEveryOptionItsText) {
    auto form = Start();
    const struct {
        ui::Command command;
        const char* hint;
    } commands[] = {
        {ui::Command::Exit, "Выйти"},
        {ui::Command::About, "Справка"},
        {ui::Command::LoadDictionary, "Загрузить словарь"},
        {ui::Command::SaveDictionary, "Сохранить словарь"},
        {ui::Command::LoadRules, "Загрузить правила"},
        {ui::Command::SaveRules, "Сохранить правила"},
        {ui::Command::LoadText, "Загрузить исходный текст"},
        {ui::Command::StartSearch, "Запустить поиск слов"},
        {ui::Command::AddToDictionary, "Занести в словарь"},
        {ui::Command::Clear, "Фсе ф памойку!"},
        {ui::Command::SaveText, "Сохранить текст"},
    };
    for (const auto& c : commands) {
        QToolButton* button = form->button(c.command);
        ASSERT_NE(button, nullptr) << c.hint;
        EXPECT_EQ(button->toolTip(), U(c.hint));
        // Without keyboard focus a click on a button leaves the caret where it was, and the
        // buttons stay out of the Tab order.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << c.hint;
    }
    const struct {
        QCheckBox* box;
        const char* text;
        QPoint place;
    } options[] = {
        {form->upperCaseBox(), "Все первые буквы слова делать большими", {8, 80}},
        {form->uniqueOnlyBox(), "Искать только уникальные слова", {8, 48}},
        {form->lowerCaseBox(), "Все буквы в слове делать маленькими (выполняется сначала)", {8, 64}},
        {form->latinAlsoBox(), "Слова могут содержать разрешенные символы из второго столбца", {8, 96}},
    };
    for (const auto& o : options) {
        EXPECT_EQ(o.box->text(), U(o.text));
        // Places are relative to the box's parent and fix the layout: the four rows stand 16
        // pixels apart, in an order other than the one listed here.
        EXPECT_EQ(o.box->geometry().topLeft(), o.place) << o.text;
        EXPECT_TRUE(o.box->toolTip().isEmpty()) << "only the tool buttons carry hints";
    }
    EXPECT_TRUE(form->dictionaryEdit()->toolTip().isEmpty());
}

TEST(ToolPictures, AreDrawnForTheScreensScaleNotEnlarged) {
    for (int picture = 0; picture < ui::kPictureCount; ++picture) {
        const QIcon icon = ui::PictureIcon(picture);
        for (const qreal ratio : {1.0, 2.0, 3.0}) {
            const QPixmap shown = icon.pixmap(QSize(16, 16), ratio);
            // QIcon does not enlarge a pixmap beyond its own size, so asking for 16 x 16 at ratio
            // 2 yields 32 x 32 pixels only if the icon can supply a picture that large.
            EXPECT_EQ(shown.size(), QSize(16, 16) * ratio) << picture << " at " << ratio;
        }
        // At twice the pixels a one-pixel outline is two pixels wide, so the
        // picture holds the same share of ink.
        const QImage one = ui::PicturePixmap(picture, 1).toImage(), two = ui::PicturePixmap(picture, 2).toImage();
        // Counts pixels that are more than half opaque and divides by the area, so different
        // scales compare directly: 64 of 256 pixels and 256 of 1024 both give 0.25.
        const auto inked = [](const QImage& image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 128;
            return double(n) / (image.width() * image.height());
        };
        // Some difference is allowed because smoothed edges fall on the pixels differently at the
        // two scales.
        EXPECT_NEAR(inked(two), inked(one), 0.08) << picture;
    }
}

TEST_F(MainWindowTest, TheOptionsBoxFocusOrderIsTheLengthThenTheFourSwitches) {
    auto form = Start();
    QWidget* order[] = {form->rulesGrid(),     form->minWordLengthEdit(), form->upperCaseBox(),
                        form->uniqueOnlyBox(), form->lowerCaseBox(),      form->latinAlsoBox()};
    // Follows the focus chain as Tab would, passing over widgets that take no Tab focus, are
    // hidden or are disabled. isHidden() tells whether the widget itself was hidden, so widgets on
    // a page not shown still count and no page has to be switched. The chain is a ring, so the
    // loop ends at the latest on the widget it began with.
    auto nextTabStop = [](QWidget* w) {
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || w->isHidden() || !w->isEnabled());
        return w;
    };
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(nextTabStop(order[i]), order[i + 1]) << i << " " << nextTabStop(order[i])->objectName().toStdString();
    // Once round the whole window: no stop on the options' scroll box, which
    // shows no focus of its own.
    QWidget* w = form->rulesGrid();
    // Forty steps are meant to pass every stop; going round more than once does no harm, as each
    // stop is merely checked again.
    for (int i = 0; i < 40; ++i) {
        w = nextTabStop(w);
        EXPECT_EQ(qobject_cast<QScrollArea*>(w), nullptr) << "an invisible Tab stop";
    }
}

TEST_F(MainWindowTest, EveryStartBuildsAFreshProcessingWindow) {
    auto form = Start();
    // Built without a run, so the checks see the state in which each run's window begins.
    ProgressDialog proc(form.get());
    EXPECT_EQ(proc.windowTitle(), U("Обработка"));
    EXPECT_EQ(proc.size(), QSize(400, 200));
    EXPECT_TRUE(proc.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(proc.windowFlags() & Qt::WindowCloseButtonHint) << "for once the run has ended";
    EXPECT_EQ(proc.LineLabel(ProgressLine::Operation)->text(), U("Идет обработка текста..."));
    for (ProgressLine line : {ProgressLine::Detail, ProgressLine::Counter, ProgressLine::Message})
        EXPECT_EQ(proc.LineLabel(line)->text(), QStringLiteral("   ")) << static_cast<int>(line);
    EXPECT_EQ(proc.StageMarkLabel()->text(), QStringLiteral("."));
    EXPECT_EQ(proc.ItemBar()->value(), 0);
    EXPECT_EQ(proc.StageBar()->value(), 0);
    EXPECT_EQ(proc.StopButton()->toolTip(), U("Прервать / Закрыть окно"));
    // Before a run neither state holds, so "not running" must not be taken to mean "done".
    EXPECT_FALSE(proc.Running());
    EXPECT_FALSE(proc.RunDone());
}

TEST_F(MainWindowTest, TheProcessingWindowShowsTheLastReportAndWrapsCounterLines) {
    auto form = Start();
    ProgressDialog proc(form.get());
    proc.SetLine(ProgressLine::Counter, LineText::CounterRemoved(-1, 5, 1));
    proc.SetItemBarMax(10);
    // -1 is a position from before the first item; the bar has to show it as its lowest value, 0.
    proc.SetItemBarPosition(-1);
    proc.SetStageBarMax(4);
    proc.StepStageBar();
    // The reports above are stored first and put on screen in batches, so nothing may be checked
    // right after this call.
    proc.ProcessMessages();      // throttled: may show nothing yet
    proc.SetResultsStatus("x");  // a publication shows everything at once
    EXPECT_EQ(proc.LineLabel(ProgressLine::Counter)->text(), U("-1 из 5\nУдалено 1 слов"));
    EXPECT_EQ(proc.ItemBar()->maximum(), 10);
    EXPECT_EQ(proc.ItemBar()->value(), 0) << "-1 is shown as 0";
    EXPECT_EQ(proc.StageBar()->maximum(), 4);
    EXPECT_EQ(proc.StageBar()->value(), 1);
    // The published status goes to the main window's own label, not to the processing window.
    EXPECT_EQ(form->resultsStatus()->text(), QStringLiteral("x"));
}

TEST_F(MainWindowTest, TheMenuBarHoldsTheCommandsWithTheirShortcuts) {
    auto form = Start();
    auto* bar = form->findChild<QMenuBar*>(QStringLiteral("menuBar"));
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    // The mark for the underlined access key is part of a menu's text and would spoil the
    // comparison.
    for (QAction* menu : bar->actions()) titles << menu->text().remove('&');
    EXPECT_EQ(titles, QStringList({U("Файл"), U("Правка"), U("Поиск"), U("Справка")}));
    QMap<QString, QString> shortcuts;
    // The search goes through the whole bar, submenus included. A command without a shortcut gets
    // no entry, so looking it up below gives an empty string and fails the check.
    for (QAction* action : bar->findChildren<QAction*>())
        if (!action->shortcut().isEmpty()) shortcuts[action->text()] = action->shortcut().toString();
    EXPECT_EQ(shortcuts.value(U("Открыть текст…")), "Ctrl+O");
    EXPECT_EQ(shortcuts.value(U("Сохранить")), "Ctrl+S");
    EXPECT_EQ(shortcuts.value(U("Сохранить как…")), "Ctrl+Shift+S");
    EXPECT_EQ(shortcuts.value(U("Выход")), "Ctrl+Q");
    EXPECT_EQ(shortcuts.value(U("Запустить поиск слов")), "F5");
    EXPECT_EQ(shortcuts.value(U("О программе")), "F1");
    EXPECT_EQ(shortcuts.value(U("Отменить")), "Ctrl+Z");
    EXPECT_EQ(shortcuts.value(U("Повторить")), "Ctrl+Shift+Z");

    // F5 runs the start command: with no rules and no text it refuses.
    form->activateWindow();
    // Gives the activation time to take effect, because a shortcut is matched in the active
    // window.
    QTest::qWait(20);
    QTest::keyClick(form.get(), Qt::Key_F5);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, U("Внимание"));
}

TEST_F(MainWindowTest, FilesNamedOrDroppedLoadByTheirKind) {
    WriteFile(dir / "words.zkw", "Oxota\r\n");
    WriteFile(dir / "rules.zkp", "\xE0=a\r\n");
    WriteFile(dir / "story.txt", "\xEC\xE0\xEC\xE0\r\n");
    auto form = Start();
    // One call takes files of different kinds; the extension decides which page each one fills.
    form->OpenFiles(
        {QString::fromStdString((dir / "words.zkw").string()), QString::fromStdString((dir / "rules.zkp").string())});
    EXPECT_EQ(form->dictionaryEdit()->Text(), "Oxota\r\n");
    EXPECT_EQ(form->rulesGrid()->Table().Strings().Lines(), std::vector<std::string>{"\xE0=a"});

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir / "story.txt").string()))});
    // A drop comes after an accepted drag, so the entering event is sent and checked first. Both
    // events point at the same data object, which has to outlive them.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(form->resultsEdit()->Text(), "\xEC\xE0\xEC\xE0\r\n");
    // Dropping a text also brings its page to the front; the window started on page 0.
    EXPECT_EQ(form->pages()->currentIndex(), 2);
    EXPECT_TRUE(boxes.boxes.empty());
}

// ---------------------------------------------------------------- encodings

namespace {

// A few lines of prose with words of look-alike letters only.
const char* const kProse =
    "Утром Вера вышла к реке. Над рекой стоял туман, а на траве блестела роса.\r\n"
    "У самой воды сидел старый рыбак Тарас и смотрел на поплавок. Рядом на\r\n"
    "камне грелся кот, а в кустах у берега кричала ворона. Ток, сок, хор.\r\n";

// A hidden button gets a text of its own, so it cannot be mistaken for a shown button with no
// text. isHidden() looks at the button itself and not at its page, which lets the tests ask about
// pages not on screen.
std::string FormatShown(MainWindow& form, FileKind file) {
    QToolButton* button = form.formatButton(file);
    return button->isHidden() ? std::string("<hidden>") : button->text().toStdString();
}

}  // namespace

TEST_F(MainWindowTest, TheSameWordsComeOutOfATextInEveryEncodingAndTheStatusLineNamesIt) {
    WriteFile(dir / "default.zkp", kRules);
    auto form = Start();
    EXPECT_EQ(FormatShown(*form, FileKind::Rules), "Windows-1251");
    EXPECT_EQ(FormatShown(*form, FileKind::SourceText), "<hidden>");
    const fs::path text = dir / "t.txt";
    for (Encoding e : kAllEncodings) {
        const std::string name(EncodingName(e));
        // The encoded bytes serve twice: as the file to load and as what saving it must give back.
        const std::string bytes = EncodeFromUtf8(kProse, e).bytes;
        WriteFile(text, bytes);
        QtFileDialogs::QueueAnswerForTesting(text.string());
        form->button(ui::Command::LoadText)->click();
        EXPECT_EQ(FormatShown(*form, FileKind::SourceText), name);
        EXPECT_EQ(form->resultsEdit()->Utf8Text(), kProse) << name;
        // Saved back before a run: the same bytes, mark and all.
        form->button(ui::Command::SaveText)->click();
        EXPECT_EQ(ReadFile(text), bytes) << name;
        PressProcButton({Done}, nullptr);
        form->button(ui::Command::StartSearch)->click();
        // роса and хор are the words of at least three letters made up wholly of letters with a
        // rule; сок, for one, drops out because of its к.
        EXPECT_EQ(form->resultsEdit()->Text(), "poca\r\nxop\r\n") << name;
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowTest, ATextLoadedAndSavedWithoutARunIsTheSameFile) {
    auto form = Start();
    const fs::path text = dir / "t.txt";
    const std::string cases[] = {
        "кѣт Ω ok\nдва\n",                                                 // UTF-8, LF, characters Windows-1251 lacks
        W("Утро.\r\nКот.\r\n"),                                            // Windows-1251, CR LF
        EncodeFromUtf8("кот\r\n\U0001F600\r\n", Encoding::Utf16Le).bytes,  // UTF-16
    };
    for (const std::string& bytes : cases) {
        WriteFile(text, bytes);
        QtFileDialogs::QueueAnswerForTesting(text.string());
        form->button(ui::Command::LoadText)->click();
        form->button(ui::Command::SaveText)->click();
        EXPECT_EQ(ReadFile(text), bytes);
    }
    // Three loads account for the three requests, so no save opened a dialog.
    EXPECT_EQ(QtFileDialogs::RequestsForTesting().size(), 3u) << "saving a loaded text asks for no name";
    EXPECT_TRUE(boxes.boxes.empty());

    // The characters Windows-1251 lacks stay in the text area.
    WriteFile(text, "кѣт Ω\n");
    QtFileDialogs::QueueAnswerForTesting(text.string());
    form->button(ui::Command::LoadText)->click();
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), "кѣт Ω\r\n");
    // The area shows CR LF while the button still names the file's own LF, which is what a later
    // save writes back.
    EXPECT_EQ(FormatShown(*form, FileKind::SourceText), "UTF-8, LF");
}

TEST_F(MainWindowTest, AFileIsReopenedInTheEncodingChosenFromItsStatusLine) {
    auto form = Start();
    const fs::path text = dir / "k.txt";
    WriteFile(text, EncodeFromUtf8("кот", Encoding::Koi8R).bytes);  // too short to tell
    QtFileDialogs::QueueAnswerForTesting(text.string());
    form->button(ui::Command::LoadText)->click();
    EXPECT_EQ(FormatShown(*form, FileKind::SourceText), "Windows-1251");
    QMenu* menu = form->reopenMenu(FileKind::SourceText);
    // The window's accessor and the button must lead to one and the same menu, as the rest of the
    // test works through the accessor.
    ASSERT_EQ(menu, form->formatButton(FileKind::SourceText)->menu());
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Windows-1251")) {
            EXPECT_TRUE(action->isChecked());
        }
        // Choosing an entry reads the same bytes of the file again under another encoding; the
        // file itself does not change.
        if (action->text() == QStringLiteral("KOI8-R")) action->trigger();
    }
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), "кот");
    EXPECT_EQ(FormatShown(*form, FileKind::SourceText), "KOI8-R");
    // The check mark must move: exactly the chosen entry may carry it, so each action is compared
    // both ways.
    for (QAction* action : menu->actions())
        EXPECT_EQ(action->isChecked(), action->text() == QStringLiteral("KOI8-R")) << action->text().toStdString();
    // Saved back in the encoding chosen.
    form->button(ui::Command::SaveText)->click();
    EXPECT_EQ(ReadFile(text), EncodeFromUtf8("кот", Encoding::Koi8R).bytes);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowTest, TheFileMenuReopensEachFileInAnotherEncoding) {
    WriteFile(dir / "default.zkp", kRules);
    auto form = Start();
    // After the encoding section: text, dictionary and rules, each enabled
    // while its page shows a file.
    const QList<QAction*> entries = form->FileMenu()->actions();
    const auto section = entries.indexOf(form->EncodingSection());
    ASSERT_GE(section, 0);
    QStringList titles;
    // Collects entries as long as they open a submenu and stops at the first that does not, so a
    // fourth submenu directly after these would fail the comparison.
    for (auto i = section + 1; i < entries.size() && entries[i]->menu(); ++i) titles << entries[i]->text();
    EXPECT_EQ(titles, QStringList({U("Открыть текст в кодировке"), U("Открыть словарь в кодировке"),
                                   U("Открыть правила в кодировке")}));
    QMenu* textMenu = form->fileReopenMenu(FileKind::SourceText);
    EXPECT_FALSE(textMenu->menuAction()->isEnabled()) << "no text loaded";
    EXPECT_FALSE(form->fileReopenMenu(FileKind::Dictionary)->menuAction()->isEnabled());
    EXPECT_TRUE(form->fileReopenMenu(FileKind::Rules)->menuAction()->isEnabled()) << "the default rules";

    const fs::path text = dir / "k.txt";
    WriteFile(text, EncodeFromUtf8("кот", Encoding::Koi8R).bytes);
    QtFileDialogs::QueueAnswerForTesting(text.string());
    form->button(ui::Command::LoadText)->click();
    // The same action was disabled before the load, so the window updates its menu rather than
    // building a new one.
    ASSERT_TRUE(textMenu->menuAction()->isEnabled());
    for (QAction* action : textMenu->actions())
        if (action->text() == QStringLiteral("KOI8-R")) action->trigger();
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), "кот");
    EXPECT_EQ(FormatShown(*form, FileKind::SourceText), "KOI8-R");
    for (QAction* action : form->reopenMenu(FileKind::SourceText)->actions())
        EXPECT_EQ(action->isChecked(), action->text() == QStringLiteral("KOI8-R")) << "the status line agrees";

    // A run's words are no file to read again.
    PressProcButton({Done}, nullptr);
    form->button(ui::Command::StartSearch)->click();
    EXPECT_FALSE(textMenu->menuAction()->isEnabled());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowTest, AfterARunTheTextSaveAsksForANameAndLeavesTheSourceAlone) {
    WriteFile(dir / "default.zkp", kRules);
    auto form = Start();
    const fs::path text = dir / "t.txt";
    WriteFile(text, "сор хор\n");
    QtFileDialogs::QueueAnswerForTesting(text.string());
    form->button(ui::Command::LoadText)->click();
    PressProcButton({Done}, nullptr);
    form->button(ui::Command::StartSearch)->click();
    const fs::path words = dir / "words.txt";
    // Queued because the words of a run belong to no file yet, so the save asks for a name instead
    // of reusing the source's.
    QtFileDialogs::QueueAnswerForTesting(words.string());
    form->button(ui::Command::SaveText)->click();
    EXPECT_EQ(ReadFile(text), "сор хор\n");
    // The area holds the words with CR LF, but they are written with LF because the source file
    // had LF.
    EXPECT_EQ(ReadFile(words), "cop\nxop\n") << "the words in the text's format";
    EXPECT_TRUE(boxes.boxes.empty());
}

// Nothing the text area held is lost to a run, the clear command or a load:
// each comes back with one Ctrl+Z, a stopped or failed run's too.
TEST_F(MainWindowTest, TheTextBeforeARunAClearOrALoadComesBackWithOneUndo) {
    WriteFile(dir / "default.zkp", kRules);
    auto form = Start();
    ui::TextArea* area = form->resultsEdit();
    // Sends the real keys instead of calling undo(), so the shortcut's way to the text area is
    // tested as well.
    const auto undoKey = [&] { QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier); };

    const fs::path file = dir / "text.txt";
    WriteFile(file, W("сор хор\r\n"));
    area->SetText(W("набранный текст"));
    QtFileDialogs::QueueAnswerForTesting(file.string());
    form->button(ui::Command::LoadText)->click();
    undoKey();
    EXPECT_EQ(area->Text(), W("набранный текст")) << "a load over typed text";

    std::string text;
    for (int i = 0; i < 300000; ++i) text += W("сор хор ");
    area->SetText(text);
    PressProcButton({Running, Done}, nullptr);
    form->button(ui::Command::StartSearch)->click();
    // Makes sure that the stopped run did change the text; otherwise the undo would have nothing
    // to prove.
    ASSERT_NE(area->Text(), text);
    undoKey();
    EXPECT_EQ(area->Text(), text) << "a stopped run";

    area->SetText(W("сор хор"));
    PressProcButton({Done}, nullptr);
    form->button(ui::Command::StartSearch)->click();
    // The run replaced the text with its words, possibly in several publications, and a single key
    // press below must take back all of them.
    ASSERT_EQ(area->Text(), "cop\r\nxop\r\n");
    undoKey();
    EXPECT_EQ(area->Text(), W("сор хор")) << "a completed run, its publications one step";

    form->button(ui::Command::Clear)->click();
    ASSERT_TRUE(area->IsEmpty());
    undoKey();
    EXPECT_EQ(area->Text(), W("сор хор")) << "the clear command";
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(area->IsEmpty()) << "and redone";

    // A rule without a key, met at the first letter, fails the run after it
    // has published the text's words.
    area->SetText(W("сор хор"));
    // Put first in the list, so that it is reached before the rule that would match the letter.
    form->rulesGrid()->Table().Strings().Insert(0, "=x");
    form->rulesGrid()->Refresh();
    PressProcButton({Done}, nullptr);
    form->button(ui::Command::StartSearch)->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    ASSERT_EQ(boxes.boxes[0].caption, U("Ошибка!"));
    // The failure came after something was published, so the text differs and there is a step to
    // undo.
    ASSERT_NE(area->Text(), W("сор хор"));
    undoKey();
    EXPECT_EQ(area->Text(), W("сор хор")) << "a failed run";
}

// A page with unsaved edits carries a "*" on its tab, and closing the window
// asks about it: a cancel keeps the window open, a save writes the file.
TEST_F(MainWindowTest, EditedPagesAreMarkedAndClosingAsksAboutThem) {
    WriteFile(dir / "default.zkp", kRules);
    WriteFile(dir / "default.zkw", "cop\r\n");
    auto form = Start();
    for (int page = 0; page < 3; ++page)
        EXPECT_FALSE(form->pages()->tabText(page).endsWith(QLatin1Char('*'))) << "nothing unsaved at start";

    form->pages()->setCurrentIndex(0);
    form->dictionaryEdit()->setFocus();
    QTest::keyClick(form->dictionaryEdit(), Qt::Key_X);
    EXPECT_EQ(form->pages()->tabText(0), U("Словарь*"));
    // The list is changed directly and not by typing into the grid, so Refresh follows to bring
    // the display up to date before the tab is read.
    form->rulesGrid()->Table().Strings().Add("\xEA=k");
    form->rulesGrid()->Refresh();
    EXPECT_EQ(form->pages()->tabText(1), U("Правила*"));

    boxes.plannedAnswers = {U("Отмена")};
    form->close();
    EXPECT_TRUE(form->isVisible()) << "a cancel keeps the window open";
    // The rules have unsaved edits too, yet one question was asked: a cancel ends the closing at
    // once.
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_TRUE(boxes.questions[0].text.startsWith(U("Словарь изменён")));

    // The answers follow the order of the pages: the dictionary is saved, then the rules' edit is
    // dropped.
    boxes.plannedAnswers = {U("Сохранить"), U("Не сохранять")};
    QtFileDialogs::QueueAnswerForTesting((dir / "default.zkw").string());
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadFile(dir / "default.zkw"), "xcop\r\n") << "typed at the start";
    EXPECT_EQ(ReadFile(dir / "default.zkp"), kRules) << "the rules' edit was discarded";
}

// The mark follows the text, not the history of edits: undo and redo that
// come back to the text as loaded or saved take it away again.
TEST_F(MainWindowTest, UndoingBackToTheSavedTextTakesTheMarkAway) {
    WriteFile(dir / "default.zkp", kRules);
    WriteFile(dir / "text.txt", W("сор хор"));
    auto form = Start();
    ui::TextArea* area = form->resultsEdit();
    // Reads the mark off the tab's text, where a user would see it, not from some inner state of
    // the window.
    const auto marked = [&] { return form->pages()->tabText(2).endsWith(QLatin1Char('*')); };
    QtFileDialogs::QueueAnswerForTesting((dir / "text.txt").string());
    form->button(ui::Command::LoadText)->click();
    ASSERT_FALSE(marked());

    area->setFocus();
    QTest::keyClick(area, Qt::Key_X);
    EXPECT_TRUE(marked()) << "typed";
    area->undo();
    EXPECT_FALSE(marked()) << "the typing undone";
    area->redo();
    EXPECT_TRUE(marked()) << "and redone";
    // Back to the file's text, so that the run below starts from an unmarked page.
    area->undo();

    PressProcButton({Done}, nullptr);
    form->button(ui::Command::StartSearch)->click();
    EXPECT_TRUE(marked()) << "the run's words replaced the text";
    area->undo();
    EXPECT_EQ(area->Text(), W("сор хор"));
    EXPECT_FALSE(marked()) << "the run undone";

    QTest::keyClick(area, Qt::Key_X);
    form->button(ui::Command::Clear)->click();
    EXPECT_TRUE(marked()) << "the emptied text differs from the file";
    // One undo returns to the text just before the clear, which already held the typed x and so
    // still differs from the file.
    area->undo();
    EXPECT_TRUE(marked()) << "the clear undone brings back the unsaved typing";

    // Undoing the run named the file again: saved in place.
    form->button(ui::Command::SaveText)->click();
    ASSERT_EQ(ReadFile(dir / "text.txt"), W("xсор хор"));
    EXPECT_FALSE(marked()) << "saved";
    area->undo();
    EXPECT_TRUE(area->IsEmpty());
    EXPECT_TRUE(marked()) << "the load undone: the file holds another text";
}

// As zerkalon-cli reads a text: a word holding a character the code page
// lacks is never found, nor the rest of it as a word of its own.
TEST_F(MainWindowTest, AWordHoldingACharacterWindows1251LacksIsNotFound) {
    WriteFile(dir / "default.zkp", kRules);
    auto form = Start();
    form->resultsEdit()->SetUtf8Text("хор日 сорÎ©рос сор");
    PressProcButton({Done}, nullptr);
    form->button(ui::Command::StartSearch)->click();
    // The first word touches 日 and the second has foreign characters in its middle, so neither
    // they nor pieces such as рос come out; the last word is the one find.
    EXPECT_EQ(form->resultsEdit()->Text(), "cop\r\n");
}

TEST_F(MainWindowTest, UndoingARunBringsBackACharacterWindows1251Lacks) {
    WriteFile(dir / "default.zkp", kRules);
    auto form = Start();
    // These two bytes are Ω in UTF-8; the same bytes read as Windows-1251 would be two other
    // characters.
    const std::string text = "\xCE\xA9 сор хор";  // Ω first
    form->resultsEdit()->SetUtf8Text(text);
    PressProcButton({Done}, nullptr);
    form->button(ui::Command::StartSearch)->click();
    ASSERT_NE(form->resultsEdit()->Utf8Text(), text);
    form->resultsEdit()->undo();
    // Windows-1251 has no Ω, so the undo cannot rebuild the text from its Windows-1251 form.
    EXPECT_EQ(form->resultsEdit()->Utf8Text(), text);
}

// Each button of the question about a dictionary file changed since it was
// loaded does its own thing: "Добавить и сохранить" adds the file's words
// before saving, "Сохранить поверх" replaces them, "Отмена" writes nothing.
TEST_F(MainWindowTest, EachButtonOfTheChangedDictionaryQuestionDoesItsOwnThing) {
    struct Case {
        const char* button;
        std::string saved;
    };
    const Case cases[] = {
        {"Добавить и сохранить", "added\r\nmine\r\n"},
        {"Сохранить поверх", "mine\r\n"},
        {"Отмена", "added\r\n"},
    };
    const fs::path file = dir / "default.zkw";
    for (const Case& c : cases) {
        WriteFile(file, "old\r\n");
        // A new window in each round loads the file with "old", so the write below is a change
        // made behind its back in every case.
        auto form = Start();
        form->dictionaryEdit()->SetText("mine\r\n");
        WriteFile(file, "added\r\n");  // another program's save meanwhile
        // The recorder keeps the questions of earlier rounds, so this round's are counted from
        // here.
        const std::size_t asked = boxes.questions.size();
        // The save button asks for a name; the name taken is replaced after a
        // question, then the changed file's question comes.
        boxes.plannedAnswers = {U("Сохранить поверх"), U(c.button)};
        QtFileDialogs::QueueAnswerForTesting(file.string());
        form->button(ui::Command::SaveDictionary)->click();
        // Adding merges the file's word with the window's and sorts them, added before mine.
        // Saving over it loses the other program's word, and cancelling leaves that program's file
        // as it is. "old" is gone in all three cases, since neither side still holds it.
        EXPECT_EQ(ReadFile(file), c.saved) << c.button;
        ASSERT_EQ(boxes.questions.size(), asked + 2) << c.button;
        EXPECT_EQ(boxes.questions.back().answers,
                  QStringList({U("Добавить и сохранить"), U("Сохранить поверх"), U("Отмена")}));
    }
}
