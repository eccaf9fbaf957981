#include "ui/text_area.h"

#include <algorithm>
#include <utility>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include "storage/cp1251_utf8.h"
#include "storage/text_encodings.h"
#include "storage/utf8_fast_paths.h"
#include "ui/latin_marks.h"
#include "ui/look.h"

namespace zerkalon::ui {
namespace {

QAccessibleInterface* TextAreaAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(TextArea::staticMetaObject.className()) && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
    return nullptr;
}

}  // namespace

TextArea::TextArea(QWidget* parent) : QsciScintilla(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(TextAreaAccessible);
        return true;
    }();
    (void)factoryInstalled;
    UseDocumentWithoutStyles();
    setUtf8(true);
    setEolMode(EolWindows);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
    setWrapMode(WrapNone);
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    setMarginLineNumbers(0, false);
    setFolding(NoFoldStyle);
    setAutoIndent(false);
    setBraceMatching(NoBraceMatch);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Horizontal scrolling follows the longest line seen, not a fixed width.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    // Insert does not switch to overtype in a text area.
    SendScintilla(SCI_CLEARCMDKEY, static_cast<unsigned long>(SCK_INSERT));
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    for (const int indicator : {kLatinColourIndicator, kLatinUnderlineIndicator}) {
        SendScintilla(SCI_INDICSETSTYLE, indicator,
                      indicator == kLatinColourIndicator ? long(INDIC_TEXTFORE) : long(INDIC_DOTS));
        SendScintilla(SCI_INDICSETFORE, indicator, LatinColour());
        SendScintilla(SCI_INDICSETUNDER, indicator, 1);
    }
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TextArea::OnUpdateUi);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                CountChange(type, position, length);
                OnModified(type);
            });
}

// Scintilla gives every document a style byte per character unless told at
// its creation; a text area draws all its text in one style, so it takes a
// document without them (a large text then costs its own size once, not
// twice). QsciScintilla's record of its document still names the one it
// made, so that one stays alive, empty, and is put back before the widget
// goes.
void TextArea::UseDocumentWithoutStyles() {
    ownDocument_ = SendScintilla(SCI_GETDOCPOINTER);
    SendScintilla(SCI_ADDREFDOCUMENT, 0, ownDocument_);
    const long document = SendScintilla(SCI_CREATEDOCUMENT, 0, long(SC_DOCUMENTOPTION_STYLES_NONE));
    SendScintilla(SCI_SETDOCPOINTER, 0, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0, document);
}

TextArea::~TextArea() {
    undoTexts_.clear();
    redoTexts_.clear();
    SendScintilla(SCI_SETDOCPOINTER, 0, ownDocument_);
    SendScintilla(SCI_RELEASEDOCUMENT, 0, ownDocument_);
}

namespace {

// Characters (code points) in well-formed UTF-8.
long long CountCharacters(std::string_view utf8) { return static_cast<long long>(utf8fast::CountCharacters(utf8)); }

}  // namespace

void TextArea::CountChange(int type, long position, long length) {
    // A whole-text assignment counts its new text at once (Assign).
    if (assigning_) return;
    SettleInsertion();
    if (length <= 0) return;
    if (type & SC_MOD_BEFOREINSERT) {
        // Scintilla names the text only once it is in place.
        insertedAt_ = position;
        insertedLength_ = length;
    } else if (type & SC_MOD_BEFOREDELETE) {
        characters_ -= CountCharacters(Range(position, length));
    }
}

void TextArea::SettleInsertion() const {
    if (insertedLength_ == 0) return;
    characters_ += CountCharacters(Range(insertedAt_, insertedLength_));
    insertedLength_ = 0;
}

std::string_view TextArea::Range(long position, long length) const {
    const char* p = reinterpret_cast<const char*>(
        const_cast<TextArea*>(this)->SendScintilla(SCI_GETRANGEPOINTER, position, length));
    return std::string_view(p, static_cast<std::size_t>(length));
}

std::string_view TextArea::Utf8View() const {
    const long length = const_cast<TextArea*>(this)->SendScintilla(SCI_GETLENGTH);
    if (length == 0) return {};
    const char* p = reinterpret_cast<const char*>(const_cast<TextArea*>(this)->SendScintilla(SCI_GETCHARACTERPOINTER));
    return std::string_view(p, static_cast<std::size_t>(length));
}

std::string TextArea::Text() const { return Utf8ToWorkingText(Utf8View()); }

std::string TextArea::Utf8Text() const { return std::string(Utf8View()); }

bool TextArea::HoldsForeignCharacters() const {
    std::string working;
    return !Utf8ToCp1251Exact(Utf8View(), working);
}

void TextArea::SetText(const std::string& bytes) { SetUtf8Text(Cp1251ToUtf8(bytes)); }

void TextArea::SetUtf8Text(const std::string& utf8) {
    const long length = SendScintilla(SCI_GETLENGTH);
    if (static_cast<std::size_t>(length) == utf8.size()) {
        const char* p = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
        if (std::string_view(p, utf8.size()) == utf8) return;
    }
    if (groupDepth_ == 0 || !std::exchange(groupStepTaken_, true)) {
        const long fresh = NewDocument();
        undoTexts_.push_back(KeepPresentText(fresh));
        SendScintilla(SCI_RELEASEDOCUMENT, 0, fresh);  // the view holds it now
        redoTexts_.clear();
        TrimKeptTexts();
    }
    Assign(utf8, ++lastTextId_, false);
}

void TextArea::Assign(const std::string& utf8, std::uint64_t textId, bool saved) {
    ++edits_;
    assigning_ = true;
    // Scintilla keeps no copy of the old text: the step is ours (undoTexts_).
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    // SCI_SETTEXT wants a NUL-terminated text; the bytes end at their first NUL
    // anyway (the text load cuts there).
    SendScintilla(SCI_SETTEXT, utf8.c_str());
    // The text up to its first NUL, as Scintilla took it.
    characters_ =
        CountCharacters(std::string_view(utf8).substr(0, static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH))));
    insertedLength_ = 0;
    WholeTextShown(textId, saved);
    assigning_ = false;
    StartPreparingWorkingText();
    emit changed();
}

void TextArea::SetPreparesWorkingText(bool on) {
    preparesWorkingText_ = on;
    if (!on) std::string().swap(prepared_);
}

namespace {
// Texts smaller than this convert in a moment when a run asks.
constexpr std::size_t kPreparedTextMinimum = std::size_t{16} << 20;
// The conversion done per idle step: a millisecond or two, and small enough
// that its passing blocks come from the heap, not new pages each time.
constexpr std::size_t kPreparePiece = std::size_t{1} << 20;
}  // namespace

void TextArea::StartPreparingWorkingText() {
    std::string().swap(prepared_);
    preparedUpTo_ = 0;
    const auto length = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
    if (!preparesWorkingText_ || length < kPreparedTextMinimum) return;
    preparedAtEdit_ = edits_;
    prepared_.reserve(utf8fast::CountCharacters(Utf8View()));
    if (!std::exchange(preparing_, true)) QTimer::singleShot(0, this, &TextArea::PrepareNextPiece);
}

void TextArea::PrepareNextPiece() {
    preparing_ = false;
    if (preparedAtEdit_ != edits_ || prepared_.capacity() == 0) {
        std::string().swap(prepared_);  // the text changed meanwhile
        return;
    }
    const std::string_view utf8 = Utf8View();
    if (preparedUpTo_ >= utf8.size()) return;
    std::size_t end = std::min(utf8.size(), preparedUpTo_ + kPreparePiece);
    // A piece ends at the start of a character.
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    std::string bytes;
    if (!Utf8ToCp1251Exact(utf8.substr(preparedUpTo_, end - preparedUpTo_), bytes)) {
        // A character the code page lacks: the run converts such a text itself.
        std::string().swap(prepared_);
        return;
    }
    prepared_ += bytes;
    preparedUpTo_ = end;
    if (preparedUpTo_ < utf8.size()) {
        preparing_ = true;
        QTimer::singleShot(0, this, &TextArea::PrepareNextPiece);
    }
}

std::optional<std::string> TextArea::TakePreparedWorkingText() {
    const auto length = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
    if (prepared_.capacity() == 0 || preparedAtEdit_ != edits_ || preparedUpTo_ != length) return std::nullopt;
    preparedUpTo_ = 0;
    return std::exchange(prepared_, std::string());
}

void TextArea::WholeTextShown(std::uint64_t textId, bool saved) {
    textId_ = textId;
    savePointIsSaved_ = saved;
    // A new text is shown from its start, as a text area does, and the horizontal
    // range follows the new lines rather than the longest line of the old text.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_GOTOPOS, 0);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, 0);
    SendScintilla(SCI_SETXOFFSET, 0);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    marked_ = {};
}

long TextArea::NewDocument() { return SendScintilla(SCI_CREATEDOCUMENT, 0, long(SC_DOCUMENTOPTION_STYLES_NONE)); }

void TextArea::ShowDocument(long document) {
    // These belong to the document in Scintilla, not to the view.
    const long codePage = SendScintilla(SCI_GETCODEPAGE);
    const long eolMode = SendScintilla(SCI_GETEOLMODE);
    const long readOnly = SendScintilla(SCI_GETREADONLY);
    const long tabWidth = SendScintilla(SCI_GETTABWIDTH);
    const long useTabs = SendScintilla(SCI_GETUSETABS);
    const long indent = SendScintilla(SCI_GETINDENT);
    SendScintilla(SCI_SETDOCPOINTER, 0, document);
    SendScintilla(SCI_SETCODEPAGE, codePage);
    SendScintilla(SCI_SETEOLMODE, eolMode);
    SendScintilla(SCI_SETREADONLY, readOnly);
    SendScintilla(SCI_SETTABWIDTH, tabWidth);
    SendScintilla(SCI_SETUSETABS, useTabs);
    SendScintilla(SCI_SETINDENT, indent);
}

TextArea::KeptText TextArea::KeepPresentText(long next) {
    SettleInsertion();
    const long present = SendScintilla(SCI_GETDOCPOINTER);
    SendScintilla(SCI_ADDREFDOCUMENT, 0, present);
    KeptText kept{DocumentRef(*this, present)};
    kept.bytes = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
    kept.characters = characters_;
    kept.caret = SendScintilla(SCI_GETCURRENTPOS);
    kept.firstLine = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    kept.xOffset = SendScintilla(SCI_GETXOFFSET);
    kept.textId = textId_;
    kept.saved = IsAtSavedText();
    ShowDocument(next);
    return kept;
}

void TextArea::RestoreKept(std::vector<KeptText>& from, std::vector<KeptText>& to) {
    KeptText kept = std::move(from.back());
    from.pop_back();
    const long document = kept.document.Release();
    to.push_back(KeepPresentText(document));
    SendScintilla(SCI_RELEASEDOCUMENT, 0, document);  // the view holds it now
    ++edits_;
    assigning_ = true;
    characters_ = kept.characters;
    insertedLength_ = 0;
    WholeTextShown(kept.textId, kept.saved);
    assigning_ = false;
    // Undo and redo go back to where the user was in that text, not to its start.
    SendScintilla(SCI_GOTOPOS, std::min<long>(kept.caret, SendScintilla(SCI_GETLENGTH)));
    SendScintilla(SCI_SETFIRSTVISIBLELINE, kept.firstLine);
    SendScintilla(SCI_SETXOFFSET, kept.xOffset);
    TrimKeptTexts();
    StartPreparingWorkingText();
    if (latinMarking_) MarkVisibleLatin();
    emit changed();
    emit wholeTextRestored();
}

TextArea::DocumentRef& TextArea::DocumentRef::operator=(DocumentRef&& other) noexcept {
    if (this != &other) {
        if (document_ != 0) owner_->SendScintilla(SCI_RELEASEDOCUMENT, 0, document_);
        owner_ = other.owner_;
        document_ = std::exchange(other.document_, 0);
    }
    return *this;
}

TextArea::DocumentRef::~DocumentRef() {
    if (document_ != 0) owner_->SendScintilla(SCI_RELEASEDOCUMENT, 0, document_);
}

void TextArea::TrimKeptTexts() {
    // Redo texts go before undo texts, the oldest first; the newest step of
    // each kind stays whatever its size.
    auto over = [this] { return KeptTextBytes() > keptTextBudget_; };
    while (over() && redoTexts_.size() > 1) redoTexts_.erase(redoTexts_.begin());
    while (over() && undoTexts_.size() > 1) undoTexts_.erase(undoTexts_.begin());
}

std::size_t TextArea::KeptTextBytes() const {
    std::size_t bytes = 0;
    for (const auto* texts : {&undoTexts_, &redoTexts_})
        for (const KeptText& kept : *texts) bytes += kept.bytes;
    return bytes;
}

bool TextArea::CanUndo() const {
    return !undoTexts_.empty() || const_cast<TextArea*>(this)->SendScintilla(SCI_CANUNDO) != 0;
}

bool TextArea::CanRedo() const {
    return !redoTexts_.empty() || const_cast<TextArea*>(this)->SendScintilla(SCI_CANREDO) != 0;
}

void TextArea::undo() {
    // Scintilla's steps all came after the last whole-text step (assigning
    // a text empties its history).
    if (SendScintilla(SCI_CANUNDO))
        QsciScintilla::undo();
    else if (!undoTexts_.empty())
        RestoreKept(undoTexts_, redoTexts_);
    FlushChange();  // complete: heard now, also when called from code
}

void TextArea::redo() {
    if (SendScintilla(SCI_CANREDO))
        QsciScintilla::redo();
    else if (!redoTexts_.empty())
        RestoreKept(redoTexts_, undoTexts_);
    FlushChange();
}

void TextArea::ForgetUndoHistory() {
    undoTexts_.clear();
    redoTexts_.clear();
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void TextArea::MarkTextSaved() {
    savedTextId_ = textId_;
    savePointIsSaved_ = true;
    SendScintilla(SCI_SETSAVEPOINT);
}

void TextArea::ForgetSavedText() { savedTextId_.reset(); }

bool TextArea::IsAtSavedText() const {
    // Emptying the typing history (each whole-text assignment does) puts
    // Scintilla's save point at the text just assigned.
    return savedTextId_ == textId_ && savePointIsSaved_ &&
           const_cast<TextArea*>(this)->SendScintilla(SCI_GETMODIFY) == 0;
}

QMenu* TextArea::CreateContextMenu() {
    // Scintilla's own menu is in English and enables Undo only for its part
    // of the history.
    auto* menu = new QMenu(this);
    const bool selected = hasSelectedText();
    const bool editable = !isReadOnly();
    const auto add = [&](const char* text, const QKeySequence& keys, bool enabled, void (TextArea::*slot)()) {
        QAction* action = menu->addAction(QString::fromUtf8(text), this, slot);
        action->setShortcut(keys);
        action->setEnabled(enabled);
    };
    add("Отменить", QKeySequence::Undo, editable && CanUndo(), &TextArea::undo);
    add("Повторить", QKeySequence(QStringLiteral("Ctrl+Shift+Z")), editable && CanRedo(), &TextArea::redo);
    menu->addSeparator();
    add("Вырезать", QKeySequence::Cut, editable && selected, &TextArea::cut);
    add("Копировать", QKeySequence::Copy, selected, &TextArea::copy);
    add("Вставить", QKeySequence::Paste, editable && SendScintilla(SCI_CANPASTE) != 0, &TextArea::paste);
    add("Удалить", QKeySequence::Delete, editable && selected, &TextArea::removeSelectedText);
    menu->addSeparator();
    add("Выделить всё", QKeySequence::SelectAll, !IsEmpty(), &TextArea::SelectAllText);
    return menu;
}

void TextArea::SelectAllText() { selectAll(true); }

void TextArea::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

TextArea::OneUndoStep::OneUndoStep(TextArea& textArea) : textArea_(textArea) {
    if (textArea_.groupDepth_++ == 0) textArea_.groupStepTaken_ = false;
}

TextArea::OneUndoStep::~OneUndoStep() { --textArea_.groupDepth_; }

void TextArea::SetLook(const QFont& font, const QColor& paper) {
    // Through Scintilla's styles directly: QsciScintilla::setFont wants a
    // point size, the window's fonts are given in pixels.
    // The program's dark ink, not the desktop's text colour: the paper is
    // the program's own light colour under any scheme.
    const QColor ink = InkColour();
    SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, font.family().toUtf8().constData());
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT,
                  static_cast<long>(font.pixelSize() > 0 ? font.pixelSize() * 75 : font.pointSizeF() * 100));
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, ink);
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, paper);
    SendScintilla(SCI_STYLECLEARALL);
    setPaper(paper);
    setColor(ink);
    setCaretForegroundColor(ink);
    const QPalette look = ApricotPalette();
    setSelectionBackgroundColor(look.color(QPalette::Highlight));
    setSelectionForegroundColor(look.color(QPalette::HighlightedText));
}

bool TextArea::IsEmpty() const { return const_cast<TextArea*>(this)->SendScintilla(SCI_GETLENGTH) == 0; }

long long TextArea::LineCount() const {
    auto* self = const_cast<TextArea*>(this);
    const long lines = self->SendScintilla(SCI_GETLINECOUNT);
    const long lastStart = self->SendScintilla(SCI_POSITIONFROMLINE, lines - 1);
    const long length = self->SendScintilla(SCI_GETLENGTH);
    return lastStart == length ? lines - 1 : lines;
}

long long TextArea::CharCount() const {
    SettleInsertion();
    return characters_;
}

void TextArea::SetLatinMarking(bool on) {
    if (on == latinMarking_) return;
    latinMarking_ = on;
    marked_ = {};
    if (on)
        MarkVisibleLatin();
    else
        ClearMarks(0, SendScintilla(SCI_GETLENGTH));
}

bool TextArea::IsMarkedLatin(long position) const {
    auto* self = const_cast<TextArea*>(this);
    return self->SendScintilla(SCI_INDICATORVALUEAT, kLatinColourIndicator, position) != 0 &&
           self->SendScintilla(SCI_INDICATORVALUEAT, kLatinUnderlineIndicator, position) != 0;
}

void TextArea::OnUpdateUi(int updated) {
    if (!latinMarking_) return;
    if (updated & SC_UPDATE_CONTENT) marked_ = {};  // the text under the marks changed
    MarkVisibleLatin();
}

void TextArea::ClearMarks(long start, long end) {
    for (const int indicator : {kLatinColourIndicator, kLatinUnderlineIndicator}) {
        SendScintilla(SCI_SETINDICATORCURRENT, indicator);
        SendScintilla(SCI_INDICATORCLEARRANGE, start, end - start);
    }
}

void TextArea::MarkVisibleLatin() {
    // No wrapping and no folding: display lines are document lines.
    const long lineCount = SendScintilla(SCI_GETLINECOUNT);
    const long first = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const long last = std::min(lineCount - 1, first + SendScintilla(SCI_LINESONSCREEN) + 1);
    const Marked now{first, last, static_cast<long>(SendScintilla(SCI_GETXOFFSET)), viewport()->width()};
    if (now == marked_) return;
    marked_ = now;
    // Lines longer than this are marked only where they are on screen.
    constexpr long kWholeLineLimit = 4096;
    for (long line = first; line <= last; ++line) {
        long start = SendScintilla(SCI_POSITIONFROMLINE, line);
        long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
        if (end - start > kWholeLineLimit) {
            const long y = SendScintilla(SCI_POINTYFROMPOSITION, 0, start);
            const long left = SendScintilla(SCI_POSITIONFROMPOINT, 0, y);
            const long right = SendScintilla(SCI_POSITIONFROMPOINT, now.width, y);
            // A little beyond both edges, rounded out to whole characters.
            start = SendScintilla(SCI_POSITIONBEFORE, std::max(start, left - 16));
            end = SendScintilla(SCI_POSITIONAFTER, std::min(end, right + 16));
        }
        if (start >= end) continue;
        ClearMarks(start, end);
        const char* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, start, end - start));
        for (const LatinRun& run : LatinRuns(std::string_view(bytes, static_cast<std::size_t>(end - start))))
            for (const int indicator : {kLatinColourIndicator, kLatinUnderlineIndicator}) {
                SendScintilla(SCI_SETINDICATORCURRENT, indicator);
                SendScintilla(SCI_INDICATORFILLRANGE, start + static_cast<long>(run.start),
                              static_cast<long>(run.length));
            }
    }
}

void TextArea::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->ignore();
    else
        QsciScintilla::dragEnterEvent(event);
}

void TextArea::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls())
        event->ignore();
    else
        QsciScintilla::dragMoveEvent(event);
}

void TextArea::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasUrls())
        event->ignore();
    else
        QsciScintilla::dropEvent(event);
}

// Tab and Shift+Tab move the focus as in any widget, past Scintilla's own
// handling. NOLINTNEXTLINE(bugprone-parent-virtual-call)
bool TextArea::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void TextArea::keyPressEvent(QKeyEvent* event) {
    // Undo and redo reach the whole-text steps too, not only Scintilla's own.
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (event->matches(QKeySequence::Redo) ||
        (event->key() == Qt::Key_Z && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier))) {
        redo();
        return;
    }
    // Tab and Shift+Tab move the focus, as in a text area that does not want tabs.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        !(event->modifiers() & Qt::ControlModifier)) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void TextArea::OnModified(int modificationType) {
    if (modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) {
        ++edits_;
        if (prepared_.capacity() != 0 && !assigning_) std::string().swap(prepared_);  // no longer this text's
    }
    if (assigning_ || !(modificationType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))) return;
    // A new edit (not an undo or redo) makes the kept redo texts stale.
    if (modificationType & SC_PERFORMED_USER) redoTexts_.clear();
    if (!pending_) {
        pending_ = true;
        // Edits made from code rather than by an event still get reported.
        QMetaObject::invokeMethod(this, &TextArea::FlushChange, Qt::QueuedConnection);
    }
}

void TextArea::FlushChange() {
    if (!pending_) return;
    pending_ = false;
    emit changed();
}

bool TextArea::event(QEvent* event) {
    const bool result = QsciScintilla::event(event);
    FlushChange();  // the change this event made, now that it is complete
    return result;
}

}  // namespace zerkalon::ui
