// What a user of the main window meets within minutes: Undo and Redo that
// work wherever the focus is, the "*" mark and the path label following the
// text shown after undoing, saves that ask before replacing, path labels
// shortened for their real width, and a settings file that cannot be written.
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/commands.h"
#include "storage/minimize_name.h"
#include "tests/support/cp1251.h"
#include "tests/ui/ui_test_util.h"
#include "ui/find_bar.h"
#include "ui/look_alike_marks.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"

namespace fs = std::filesystem;
using namespace zerkalon;
using test::W;
using zerkalon::ui::MainWindow;
using zerkalon::ui::ProgressDialog;
using zerkalon::ui::QtFileDialogs;

namespace {

const char* const kRules = "\xE0=a\r\n\xE5=e\r\n\xEE=o\r\n\xF0=p\r\n\xF1=c\r\n\xF3=y\r\n\xF5=x\r\n";  // а е о р с у х

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class WindowKeysTest : public uitest::ProgramFolderTest {
protected:
    // The menu bar's entry with this text.
    static QAction* Entry(MainWindow& form, const char* text) {
        for (QAction* menu : form.findChild<QMenuBar*>()->actions())
            for (QAction* action : menu->menu()->actions())
                if (action->text() == U(text)) return action;
        ADD_FAILURE() << "no menu entry " << text;
        return nullptr;
    }
    static bool Marked(MainWindow& form, int page) { return form.pages()->tabText(page).endsWith(QLatin1Char('*')); }
    // The processing window's button, pressed once the run is over.
    static void CloseProgressWhenDone() {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<ProgressDialog*>(w); p && p->isVisible() && p->RunDone()) {
                    p->StopButton()->click();
                    timer->deleteLater();
                }
        });
        timer->start(5);
    }
    std::unique_ptr<MainWindow> StartActive() {
        auto form = Start();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    uitest::BoxRecorder boxes;
};

}  // namespace

// In a fresh session: a load, a run or a clear leaves the focus in the text
// area, and Правка → Отменить / Повторить act on the current page's text
// area even while something else has the focus.
TEST_F(WindowKeysTest, UndoAndRedoActOnTheCurrentPagesTextAreaWhateverHasTheFocus) {
    WriteFile(dir / "default.zkp", kRules);
    WriteFile(dir / "text.txt", W("сор хор"));
    auto form = StartActive();
    ui::TextArea* area = form->resultsEdit();
    form->pages()->tabBar()->setFocus();
    QtFileDialogs::QueueAnswerForTesting((dir / "text.txt").string());
    Entry(*form, "Открыть текст…")->trigger();  // Ctrl+O on the dictionary page
    ASSERT_EQ(area->Text(), W("сор хор"));
    EXPECT_EQ(form->pages()->currentIndex(), 2) << "the loaded text is shown";
    EXPECT_EQ(form->focusWidget(), area) << "after the load";

    CloseProgressWhenDone();
    form->button(ui::Command::StartSearch)->click();
    ASSERT_EQ(area->Text(), "cop\r\nxop\r\n");
    EXPECT_EQ(form->focusWidget(), area) << "after the run";

    form->pages()->tabBar()->setFocus();
    ASSERT_NE(form->focusWidget(), area);
    Entry(*form, "Отменить")->trigger();
    EXPECT_EQ(area->Text(), W("сор хор")) << "the run undone from the menu";
    Entry(*form, "Повторить")->trigger();
    EXPECT_EQ(area->Text(), "cop\r\nxop\r\n") << "and redone";

    form->button(ui::Command::Clear)->click();
    EXPECT_TRUE(area->IsEmpty());
    EXPECT_EQ(form->focusWidget(), area) << "after the clear";
    form->pages()->tabBar()->setFocus();
    Entry(*form, "Отменить")->trigger();
    EXPECT_EQ(area->Text(), "cop\r\nxop\r\n") << "the clear undone";

    // The dictionary page's Undo is the dictionary's; the rules page has none.
    form->pages()->setCurrentIndex(0);
    form->dictionaryEdit()->SetText("abc\r\n");
    form->pages()->tabBar()->setFocus();
    Entry(*form, "Отменить")->trigger();
    EXPECT_TRUE(form->dictionaryEdit()->IsEmpty());
    EXPECT_EQ(area->Text(), "cop\r\nxop\r\n") << "the search page untouched";
    form->pages()->setCurrentIndex(1);
    Entry(*form, "Повторить")->trigger();
    EXPECT_TRUE(form->dictionaryEdit()->IsEmpty()) << "nothing redone from the rules page";

    // The open menu shows what there is to undo.
    form->pages()->setCurrentIndex(2);
    QMenu* edit = nullptr;
    for (QAction* menu : form->findChild<QMenuBar*>()->actions())
        if (menu->text() == U("&Правка")) edit = menu->menu();
    ASSERT_NE(edit, nullptr);
    emit edit->aboutToShow();
    EXPECT_TRUE(Entry(*form, "Отменить")->isEnabled());
    EXPECT_TRUE(Entry(*form, "Повторить")->isEnabled()) << "the clear can be redone";
    form->pages()->setCurrentIndex(1);
    emit edit->aboutToShow();
    EXPECT_FALSE(Entry(*form, "Отменить")->isEnabled()) << "the rules page has no text area";
    EXPECT_FALSE(Entry(*form, "Повторить")->isEnabled());
}

// The "*" mark and the path above the text follow the text shown: a cleared
// file's text is marked, undoing back to it is not and names the file
// again; undoing the load names no file. A failed load keeps the old path.
TEST_F(WindowKeysTest, TheMarkAndThePathFollowTheTextThatUndoBringsBack) {
    WriteFile(dir / "one.txt", W("один"));
    WriteFile(dir / "two.txt", W("два"));
    auto form = Start();
    form->pages()->setCurrentIndex(2);
    ui::TextArea* area = form->resultsEdit();
    const QString first = form->textPathLabel()->text();
    QtFileDialogs::QueueAnswerForTesting((dir / "one.txt").string());
    form->button(ui::Command::LoadText)->click();
    QtFileDialogs::QueueAnswerForTesting((dir / "two.txt").string());
    form->button(ui::Command::LoadText)->click();
    ASSERT_EQ(form->textPathLabel()->text(), ui::PathToQString((dir / "two.txt").string()));

    form->button(ui::Command::Clear)->click();
    EXPECT_TRUE(Marked(*form, 2)) << "the emptied text differs from two.txt";
    area->undo();
    EXPECT_EQ(area->Text(), W("два"));
    EXPECT_FALSE(Marked(*form, 2)) << "back at the file's text";
    EXPECT_EQ(form->textPathLabel()->text(), ui::PathToQString((dir / "two.txt").string()));
    // The page's file is known again: Ctrl+S saves in place, no dialog.
    QtFileDialogs::RequestsForTesting().clear();
    Entry(*form, "Сохранить")->trigger();
    EXPECT_TRUE(QtFileDialogs::RequestsForTesting().empty());

    area->undo();
    EXPECT_EQ(area->Text(), W("один"));
    EXPECT_EQ(form->textPathLabel()->text(), ui::PathToQString((dir / "one.txt").string())) << "the load undone";
    area->undo();
    EXPECT_TRUE(area->IsEmpty());
    EXPECT_EQ(form->textPathLabel()->text(), first) << "no file before the first load";
    area->redo();
    EXPECT_EQ(form->textPathLabel()->text(), ui::PathToQString((dir / "one.txt").string())) << "redone";

    // A failed load keeps the path (and the text) shown.
    QtFileDialogs::QueueAnswerForTesting((dir / "missing.txt").string());
    form->button(ui::Command::LoadText)->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(form->textPathLabel()->text(), ui::PathToQString((dir / "one.txt").string()));
    EXPECT_EQ(area->Text(), W("один"));
}

// "Сохранить как…" onto an existing file asks; Ctrl+S on the dictionary and
// rules pages saves the page's file in place once there is one.
TEST_F(WindowKeysTest, SaveAsAsksBeforeReplacingAndSaveWritesInPlace) {
    WriteFile(dir / "default.zkp", kRules);
    WriteFile(dir / "default.zkw", "cop\r\n");
    WriteFile(dir / "other.zkw", "old\r\n");
    auto form = Start();
    form->pages()->setCurrentIndex(0);
    form->dictionaryEdit()->SetText("xop\r\n");

    QtFileDialogs::RequestsForTesting().clear();
    Entry(*form, "Сохранить")->trigger();
    EXPECT_TRUE(QtFileDialogs::RequestsForTesting().empty()) << "in place";
    EXPECT_EQ(ReadAll(dir / "default.zkw"), "xop\r\n");
    EXPECT_FALSE(Marked(*form, 0));

    boxes.plannedAnswers = {U("Отмена")};
    QtFileDialogs::QueueAnswerForTesting((dir / "other.zkw").string());
    QtFileDialogs::QueueAnswerForTesting(std::nullopt);
    Entry(*form, "Сохранить как…")->trigger();
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(boxes.questions[0].text, U(app::ReplaceQuestion((dir / "other.zkw").string()).c_str()));
    EXPECT_EQ(QtFileDialogs::RequestsForTesting().size(), 2u) << "refused: the dialog again";
    EXPECT_EQ(ReadAll(dir / "other.zkw"), "old\r\n");

    boxes.plannedAnswers = {U("Сохранить поверх")};
    QtFileDialogs::QueueAnswerForTesting((dir / "other.zkw").string());
    Entry(*form, "Сохранить как…")->trigger();
    EXPECT_EQ(ReadAll(dir / "other.zkw"), "xop\r\n");

    form->pages()->setCurrentIndex(1);
    form->rulesGrid()->Table().Strings().Add("\xEA=k");
    form->rulesGrid()->Refresh();
    QtFileDialogs::RequestsForTesting().clear();
    Entry(*form, "Сохранить")->trigger();
    EXPECT_TRUE(QtFileDialogs::RequestsForTesting().empty()) << "the rules in place";
    EXPECT_EQ(ReadAll(dir / "default.zkp"), std::string(kRules) + "\xEA=k\r\n");
}

// A label filled while its page was hidden (a load from the Файл menu) has
// no real width yet: it is shortened again when it gets one.
TEST_F(WindowKeysTest, APathLabelIsShortenedAgainForItsRealWidth) {
    ui::PathLabel label(U("."), nullptr);
    label.resize(60, 13);
    label.show();
    const std::string path = "/a/rather/long/folder/name/for/the/dictionary/words.zkw";
    label.showShortened(path);
    ASSERT_NE(label.text(), ui::PathToQString(path));
    label.resize(1000, 13);
    EXPECT_EQ(label.text(), ui::PathToQString(path)) << "wide enough for the whole path";

    // Hidden (another page shown), it takes its new width when shown again.
    label.hide();
    label.resize(200, 13);
    label.show();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), 200);
    EXPECT_NE(label.text(), ui::PathToQString(path));

    label.showText("File not found!");
    label.resize(20, 13);
    EXPECT_EQ(label.text(), U("File not found!")) << "a text as given stays";
}

// Recent files and the stored path are a convenience: a read-only settings
// file never turns a load into an error box, and is told once on the
// status line.
TEST_F(WindowKeysTest, AReadOnlySettingsFileLeavesALoadSuccessfulWithOneNote) {
    WriteFile(dir / "zerkalon.ini", "[Settings]\r\n");
    WriteFile(dir / "words.zkw", "cop\r\n");
    auto form = Start();
    fs::permissions(dir / "zerkalon.ini", fs::perms::owner_read);
    QtFileDialogs::QueueAnswerForTesting((dir / "words.zkw").string());
    form->button(ui::Command::LoadDictionary)->click();
    EXPECT_EQ(form->dictionaryEdit()->Text(), "cop\r\n");
    EXPECT_TRUE(boxes.boxes.empty()) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text.toStdString());
    auto* status = qobject_cast<QStatusBar*>(form->dictionaryStatus()->parentWidget());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->currentMessage(), U(app::SettingsNotWrittenNote((dir / "zerkalon.ini").string()).c_str()));
    fs::permissions(dir / "zerkalon.ini", fs::perms::owner_read | fs::perms::owner_write);
}

// The title bar shows the picture the desktop menu shows.
TEST_F(WindowKeysTest, TheTitleBarIconIsTheMenusIcon) {
    const QImage menu =
        QImage(QStringLiteral(ZERKALON_MENU_ICON_48)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(menu.isNull());
    auto form = Start();
    const QImage title =
        form->windowIcon().pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(title.size(), menu.size());
    EXPECT_EQ(title, menu);
}

// Find in a text area: Ctrl+F opens the bar with the selection as the text to
// find, Enter and F3 (Ctrl+G while look-alike words are listed) go to the next
// match, Shift+F3 to the previous one, around the ends; case is ignored
// unless asked for, Cyrillic too. Esc closes the bar.
TEST_F(WindowKeysTest, FindGoesThroughTheMatchesBothWaysAndKeepsToTheCaseAskedFor) {
    auto form = StartActive();
    form->pages()->setCurrentIndex(2);
    ui::TextArea* area = form->resultsEdit();
    area->SetText(W("Кот и кот\r\nКОТ, кто? кот"));
    ui::FindBar* bar = form->searchFindBar();
    const auto selection = [&] {
        return std::pair<long, long>(area->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
                                     area->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    };
    // Byte offsets in the widget's UTF-8: "кот" is 6 bytes.
    const std::pair<long, long> matches[] = {{0, 6}, {10, 16}, {18, 24}, {34, 40}};

    area->setFocus();
    area->SendScintilla(QsciScintillaBase::SCI_SETSEL, 10UL, 16L);  // "кот" selected
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->FindField()->text(), U("кот"));
    EXPECT_EQ(QApplication::focusWidget(), bar->FindField());

    QTest::keyClick(bar->FindField(), Qt::Key_Return);
    EXPECT_EQ(selection(), matches[2]) << "КОТ, case ignored";
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_EQ(selection(), matches[3]);
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_EQ(selection(), matches[0]) << "around the end";
    EXPECT_EQ(bar->Message()->text(), U("Поиск продолжен с начала"));
    QTest::keyClick(form.get(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selection(), matches[3]) << "back around the start";
    QTest::keyClick(bar->FindField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(selection(), matches[2]);

    bar->MatchCaseBox()->setChecked(true);
    QTest::keyClick(form.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(selection(), matches[3]) << "кот only, КОТ and Кот skipped";
    QTest::keyClick(form.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(selection(), matches[1]);

    bar->FindField()->setText(U("собака"));
    EXPECT_FALSE(bar->FindNext());
    EXPECT_EQ(bar->Message()->text(), U("Не найдено"));
    EXPECT_EQ(selection(), matches[1]) << "the selection stays";

    QTest::keyClick(bar->FindField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), area);

    // The dictionary page has a find bar of its own.
    form->pages()->setCurrentIndex(0);
    form->dictionaryEdit()->SetText("abc\r\nxyz\r\n");
    form->dictionaryEdit()->setFocus();
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(form->dictionaryFindBar()->isVisible());
    form->dictionaryFindBar()->FindField()->setText(QStringLiteral("XYZ"));
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_EQ(form->dictionaryEdit()->selectedText(), QStringLiteral("xyz"));
}

// Replace (Ctrl+H) on the search page: one match at a time or all at once,
// each one Undo step.
TEST_F(WindowKeysTest, ReplaceFixesAWordOnceOrEverywhereAndUndoesInOneStep) {
    auto form = StartActive();
    ui::TextArea* area = form->resultsEdit();
    const std::string text = W("сор и Сор, сорока");
    area->SetText(text);
    QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
    ui::FindBar* bar = form->searchFindBar();
    ASSERT_EQ(form->pages()->currentIndex(), 2);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->ReplaceShown());
    bar->FindField()->setText(U("сор"));
    bar->ReplaceField()->setText(U("хор"));

    EXPECT_FALSE(bar->ReplaceOne()) << "nothing selected yet: finds the first";
    EXPECT_TRUE(bar->ReplaceOne());
    EXPECT_EQ(area->Text(), W("хор и Сор, сорока"));
    area->undo();
    EXPECT_EQ(area->Text(), text);

    bar->MatchCaseBox()->setChecked(true);
    EXPECT_EQ(bar->ReplaceAll(), 2);
    EXPECT_EQ(area->Text(), W("хор и Сор, хорока"));
    EXPECT_EQ(bar->Message()->text(), U("Заменено: 2"));
    area->undo();
    EXPECT_EQ(area->Text(), text) << "all in one step";

    // The dictionary page offers no replacing.
    EXPECT_FALSE(form->dictionaryFindBar()->ReplaceShown());
    EXPECT_EQ(form->dictionaryFindBar()->ReplaceField(), nullptr);
}

// While look-alike words are listed F3 visits them; Ctrl+G still finds.
TEST_F(WindowKeysTest, F3VisitsLookAlikeWordsWhileTheyAreListedAndCtrlGFinds) {
    WriteFile(dir / "default.zkp", kRules);
    auto form = StartActive();
    ui::TextArea* area = form->resultsEdit();
    area->SetUtf8Text("сaxap и сор");  // a word mixing Cyrillic and Latin letters, and a Cyrillic one
    form->button(ui::Command::DetectLookAlikes)->click();
    ASSERT_GT(form->lookAlikeMarks()->Count(), 0u);
    form->searchFindBar()->FindField()->setText(U("сор"));
    area->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, 0L);
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_EQ(area->selectedText(), U("сaxap")) << "the look-alike word";
    QTest::keyClick(form.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(area->selectedText(), U("сор")) << "the find text";
}
