// The main window's look-alike commands on the search page: mirror the text
// into Latin look-alikes (all covered words, or only the dictionary's),
// restore look-alike words to Cyrillic, and detect them with highlights and
// next / previous. The rules are the application layer's (app/
// look_alike_commands.h); here they get their buttons, menu entries and
// messages.
#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/lexicons.h"
#include "app/run_texts.h"
#include "ui/error_display.h"
#include "ui/images.h"
#include "ui/look_alike_marks.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

namespace zerkalon::ui {
namespace {

// Zero-based index in pages_, so the search page has to stay the third tab; the commands below
// switch to it by this number.
constexpr int kSearchPage = 2;

// A command's menu entry, tool tip and picture.
struct LookAlikeCommand {
    Command command;
    int picture;
    const char* entry;
    const char* hint;
    // Passed to addButton only. The menu entries press the button instead, so each command has one
    // path to its handler.
    void (MainWindow::*handler)();
};
// The tool bar and the menu both walk this table in order, so moving a row moves the button and
// the entry together.
const LookAlikeCommand kRewrites[] = {
    {Command::Mirror, kPicMirror, "Переписать латиницей", "Переписать слова латинскими буквами-двойниками",
     &MainWindow::onMirror},
    {Command::MirrorKnown, kPicMirrorKnown, "Переписать латиницей слова из словаря",
     "Переписать латиницей только слова из словаря", &MainWindow::onMirrorKnown},
    {Command::Restore, kPicRestore, "Вернуть кириллицу", "Вернуть кириллицу в подменённых словах",
     &MainWindow::onRestore},
};
const LookAlikeCommand kDetection[] = {
    {Command::DetectLookAlikes, kPicDetect, "Найти подменённые слова", "Найти подменённые слова",
     &MainWindow::onDetectLookAlikes},
    {Command::NextLookAlike, kPicNextFound, "Следующее подменённое слово", "Следующее подменённое слово",
     &MainWindow::onNextLookAlike},
    {Command::PreviousLookAlike, kPicPreviousFound, "Предыдущее подменённое слово", "Предыдущее подменённое слово",
     &MainWindow::onPreviousLookAlike},
};

bool Navigates(Command command) { return command == Command::NextLookAlike || command == Command::PreviousLookAlike; }

}  // namespace

// Has to run before addLookAlikeMarks, which fetches the next and previous buttons through
// button() and uses them at once.
void MainWindow::addLookAlikeButtons(QToolBar* bar) {
    addSeparator(bar, 20);
    for (const LookAlikeCommand& c : kRewrites) addButton(bar, c.command, c.picture, c.hint, c.handler);
    addSeparator(bar, 8);
    for (const LookAlikeCommand& c : kDetection) addButton(bar, c.command, c.picture, c.hint, c.handler);
}

void MainWindow::addLookAlikeMarks(QStatusBar* status) {
    lookAlikeMarks_ = new LookAlikeMarks(resultsEdit_, status);
    // Next and previous while there are detected words to visit.
    for (const Command command : {Command::NextLookAlike, Command::PreviousLookAlike}) {
        QToolButton* b = button(command);
        // Nothing is listed yet, and countChanged comes only with a later change, so the starting
        // state is set by hand.
        b->setEnabled(false);
        connect(lookAlikeMarks_, &LookAlikeMarks::countChanged, b, [b](int count) { b->setEnabled(count > 0); });
    }
}

// Has to run after addLookAlikeMarks, since the next and previous entries connect to
// lookAlikeMarks_.
void MainWindow::addLookAlikeEntries(QMenu* menu) {
    menu->addSeparator();
    // The inner handler copies the table row, so it outlives the loop's reference. click() does
    // nothing on a disabled button, so an entry can't run a command its button refuses.
    const auto add = [this, menu](const LookAlikeCommand& c) {
        QAction* action = menu->addAction(MenuPictureIcon(c.picture), QString::fromUtf8(c.entry));
        // As every menu entry: it presses the button.
        connect(action, &QAction::triggered, this, [this, c] { button(c.command)->click(); });
        return action;
    };
    for (const LookAlikeCommand& c : kRewrites) add(c);
    // Read by restoreOptions at each restore or detection, so switching it takes effect at the
    // next run and leaves words already listed alone.
    lexiconAction_ = menu->addAction(QString::fromUtf8("Сверять со словарями hunspell"));
    lexiconAction_->setCheckable(true);
    lexiconAction_->setChecked(true);
    lexiconAction_->setToolTip(
        QString::fromUtf8("Вернуть кириллицу и найти подменённые слова с русским и английским словарями hunspell"));
    menu->addSeparator();
    for (const LookAlikeCommand& c : kDetection) {
        QAction* action = add(c);
        if (c.command == Command::DetectLookAlikes) action->setShortcut(QKeySequence(QStringLiteral("Ctrl+F3")));
        if (!Navigates(c.command)) continue;
        // A disabled action doesn't answer its shortcut, so these keys act here only while words
        // are listed; otherwise F3 and Shift+F3 belong to the find commands.
        action->setShortcut(c.command == Command::NextLookAlike ? QKeySequence(Qt::Key_F3)
                                                                : QKeySequence(QStringLiteral("Shift+F3")));
        action->setEnabled(false);
        connect(lookAlikeMarks_, &LookAlikeMarks::countChanged, action,
                [action](int count) { action->setEnabled(count > 0); });
    }
}

// With the check off, the result is a default RestoreOptions and no lexicon is loaded.
RestoreOptions MainWindow::restoreOptions() {
    if (!lexiconAction_->isChecked()) return {};
    // Kept in the member after the first load, so later runs reuse it, even after the check was
    // switched off and on again.
    if (!lexicons_) lexicons_ = app::LoadLexicons("");
    return lexicons_->Options();
}

// The page is switched even when the answer is false, and the message has been shown by then, so
// callers just return. The text counts as 0 or 1 because only its emptiness matters here.
bool MainWindow::readyForLookAlikes() {
    pages_->setCurrentIndex(kSearchPage);
    // The search start's checks and messages: rules first, then the text.
    if (const auto problem = CheckStart(rulesGrid_->Table().LineCount(), resultsEdit_->IsEmpty() ? 0 : 1)) {
        MessageBoxes::Show(this, ToQString(StartRefusalText(*problem)), ToQString(StartRefusalCaption()),
                           QMessageBox::Information);
        return false;
    }
    return true;
}

namespace {

// Where the text area's view and caret are, by line and column, so a rewrite
// (which keeps every line) leaves the user where they were.
struct ViewPlace {
    // The caret is kept as line and column because Scintilla positions count bytes, and in UTF-8 a
    // Cyrillic letter takes two while its Latin twin takes one. A caret after "сор" at a line's
    // start is at byte 6, column 3; once the word is Latin, column 3 is byte 3.
    long firstLine, xOffset, caretLine, caretColumn;
};

ViewPlace PlaceOf(TextArea& textArea) {
    const long caret = textArea.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    return {textArea.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE),
            textArea.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET),
            textArea.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret)),
            textArea.SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, static_cast<unsigned long>(caret))};
}

void GoTo(TextArea& textArea, const ViewPlace& place) {
    // Turns the column back into a byte position in the new text; a column past the line's end
    // gives the line's end.
    const long caret = textArea.SendScintilla(QsciScintillaBase::SCI_FINDCOLUMN,
                                              static_cast<unsigned long>(place.caretLine), place.caretColumn);
    textArea.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(caret));
    // Set after SCI_GOTOPOS, which scrolls the caret into view and would otherwise undo the
    // restored scroll position.
    textArea.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(place.firstLine));
    textArea.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, static_cast<unsigned long>(place.xOffset));
}

}  // namespace

void MainWindow::rewriteSearchText(const std::function<app::RewriteOutcome()>& rewrite, const char* countCaption) {
    Guarded(this, [&] {
        if (!readyForLookAlikes()) return;
        // The marks belong to the old text, so they go before it is rewritten, and they stay gone
        // if the rewrite fails.
        lookAlikeMarks_->Clear();
        const ViewPlace place = PlaceOf(*resultsEdit_);
        const app::RewriteOutcome outcome = rewrite();
        if (outcome.failure) {
            // As a search run shows a broken rule.
            MessageBoxes::Show(this, ToQString(FailureMessage(*outcome.failure)), ToQString(FailureCaption()),
                               QMessageBox::Critical);
            return;
        }
        // With nothing rewritten the caret is left alone, as SCI_GOTOPOS would also drop a
        // selection.
        if (outcome.rewrittenWords > 0) GoTo(*resultsEdit_, place);
        lookAlikeMarks_->Say(QString::fromUtf8(countCaption) + QString::number(outcome.rewrittenWords));
    });
}

void MainWindow::onMirror() {
    rewriteSearchText([this] { return app::MirrorSearchTextCommand(*this, searchOptions(), false); },
                      "Переписано латиницей слов: ");
}

void MainWindow::onMirrorKnown() {
    rewriteSearchText([this] { return app::MirrorSearchTextCommand(*this, searchOptions(), true); },
                      "Переписано латиницей слов из словаря: ");
}

void MainWindow::onRestore() {
    // restoreOptions() is called inside the lambda, so the lexicons load only once the checks have
    // passed, and within Guarded.
    rewriteSearchText([this] { return app::RestoreSearchTextCommand(*this, restoreOptions()); },
                      "Возвращена кириллица в словах: ");
}

void MainWindow::onDetectLookAlikes() {
    Guarded(this, [this] {
        if (!readyForLookAlikes()) return;
        // Not reached when the checks refuse, so words listed earlier then stay listed.
        lookAlikeMarks_->Show(app::DetectLookAlikesCommand(*this, restoreOptions()));
        resultsEdit_->setFocus();
    });
}

void MainWindow::onNextLookAlike() {
    Guarded(this, [this] {
        // F3 can be pressed on another page, so the search page is brought up before the move. No
        // check of rules or text is needed, since the button and the entry are enabled only while
        // words are listed.
        pages_->setCurrentIndex(kSearchPage);
        resultsEdit_->setFocus();
        lookAlikeMarks_->Next();
    });
}

void MainWindow::onPreviousLookAlike() {
    Guarded(this, [this] {
        pages_->setCurrentIndex(kSearchPage);
        resultsEdit_->setFocus();
        lookAlikeMarks_->Previous();
    });
}

}  // namespace zerkalon::ui
