/*
 * Keeps the list of found words and mirrors it as an indicator in the text area. Show replaces
 * both, and Clear, which also runs on every `changed` signal, empties both. Next and Previous
 * store no current index: they search from the editor's selection, so moving the caret moves the
 * starting point, and then hand the index to Visit. Their binary searches need found_ in text
 * order without overlaps.
 */
#include "ui/look_alike_marks.h"

#include <algorithm>

#include <QStatusBar>

#include "ui/qt_text.h"

namespace zerkalon::ui {
namespace {

// A red box under the word: apart from the blue Latin letters, the navy
// selection and the apricot paper.
const QColor kHighlight(215, 0, 40);

}  // namespace

// The text area becomes the QObject parent and so deletes this object. The status bar is only
// borrowed and must still exist whenever the marks change.
LookAlikeMarks::LookAlikeMarks(TextArea* textArea, QStatusBar* status)
    : QObject(textArea), textArea_(textArea), status_(status) {
    textArea_->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kIndicator,
                             long(QsciScintillaBase::INDIC_STRAIGHTBOX));
    textArea_->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kIndicator, kHighlight);
    textArea_->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, kIndicator, 60);
    textArea_->SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, kIndicator, 200);
    // Drawn beneath the text, so the box does not tint the letters.
    textArea_->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, kIndicator, 1);
    // An edit, a load, a run's publication or a rewrite: the places are stale.
    connect(textArea_, &TextArea::changed, this, &LookAlikeMarks::Clear);
}

void LookAlikeMarks::Show(std::vector<app::FoundLookAlike> found) {
    Clear();
    found_ = std::move(found);
    // The fill call names no indicator and acts on the current one, so this must come first.
    textArea_->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kIndicator);
    for (const app::FoundLookAlike& word : found_)
        textArea_->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(word.begin),
                                 static_cast<long>(word.end - word.begin));
    Say(found_.empty() ? QString::fromUtf8("Подменённых слов не найдено")
                       : QString::fromUtf8("Найдено подменённых слов: %1 (F3 — следующее)").arg(found_.size()));
    // When earlier marks existed, listeners have already received a 0 from Clear before this
    // count.
    emit countChanged(static_cast<int>(found_.size()));
}

void LookAlikeMarks::Clear() {
    // Done before the early return because Say can leave a message while no words are marked.
    status_->clearMessage();
    if (found_.empty()) return;
    // Emptied before the signal, so a slot that asks Count() gets 0.
    found_.clear();
    textArea_->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kIndicator);
    textArea_->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                             textArea_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    emit countChanged(0);
}

void LookAlikeMarks::Say(const QString& text) { status_->showMessage(text); }

bool LookAlikeMarks::Next() {
    if (found_.empty()) return false;
    const auto after = static_cast<std::size_t>(textArea_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    // Finds the first word that begins at or after the selection's end. With words at 10–14 and
    // 30–36, a selection of 10–14 leads to 30; from 30–36 nothing follows and index 0 is taken.
    const auto it = std::lower_bound(found_.begin(), found_.end(), after,
                                     [](const app::FoundLookAlike& w, std::size_t p) { return w.begin < p; });
    Visit(it == found_.end() ? 0 : static_cast<std::size_t>(it - found_.begin()));
    return true;
}

bool LookAlikeMarks::Previous() {
    if (found_.empty()) return false;
    const auto before = static_cast<std::size_t>(textArea_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    // Counts the words that end at or before the selection's start; the last of them is the
    // target. With the same words, 30–36 leads back to 10–14, and from there the count is 0, so
    // the last word is next.
    const auto it = std::partition_point(found_.begin(), found_.end(),
                                         [before](const app::FoundLookAlike& w) { return w.end <= before; });
    Visit(it == found_.begin() ? found_.size() - 1 : static_cast<std::size_t>(it - found_.begin()) - 1);
    return true;
}

void LookAlikeMarks::Visit(std::size_t index) {
    const app::FoundLookAlike& word = found_[index];
    const auto begin = static_cast<long>(word.begin), end = static_cast<long>(word.end);
    textArea_->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(begin), end);
    // The second position is the one Scintilla favours when the range does not fit, so the word's
    // beginning stays in view.
    textArea_->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<unsigned long>(end), begin);
    Say(QString::fromUtf8("Слово %1 из %2, строка %3: %4")
            .arg(index + 1)
            .arg(found_.size())
            .arg(word.line)
            .arg(ToQString(word.restored)));
}

// Asks the editor's indicator, not found_.
bool LookAlikeMarks::IsMarked(long position) const {
    return textArea_->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, kIndicator, position) != 0;
}

}  // namespace zerkalon::ui
