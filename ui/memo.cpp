#include "memo.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>

#include "cp1251_utf8.h"
#include "text_encodings.h"

namespace zerkalon::ui {
namespace {

QAccessibleInterface* MemoAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(Memo::staticMetaObject.className()) && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
    return nullptr;
}

}  // namespace

Memo::Memo(QWidget* parent) : QsciScintilla(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(MemoAccessible);
        return true;
    }();
    (void)factoryInstalled;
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
    // Character counts without walking the whole text at every keystroke.
    SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF32);
    // Insert does not switch to overtype in a memo.
    SendScintilla(SCI_CLEARCMDKEY, static_cast<unsigned long>(SCK_INSERT));
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char*, int, int, int, int, int, int, int) { OnModified(type); });
}

std::string_view Memo::Utf8View() const {
    const long length = const_cast<Memo*>(this)->SendScintilla(SCI_GETLENGTH);
    if (length == 0) return {};
    const char* p = reinterpret_cast<const char*>(const_cast<Memo*>(this)->SendScintilla(SCI_GETCHARACTERPOINTER));
    return std::string_view(p, static_cast<std::size_t>(length));
}

std::string Memo::Text() const { return Utf8ToWorkingText(Utf8View()); }

std::string Memo::Utf8Text() const { return std::string(Utf8View()); }

bool Memo::HoldsForeignCharacters() const {
    std::string working;
    return !Utf8ToCp1251Exact(Utf8View(), working);
}

void Memo::SetText(std::string bytes) { SetUtf8Text(Cp1251ToUtf8(bytes)); }

void Memo::SetUtf8Text(const std::string& utf8) {
    const long length = SendScintilla(SCI_GETLENGTH);
    if (static_cast<std::size_t>(length) == utf8.size()) {
        const char* p = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
        if (std::string_view(p, utf8.size()) == utf8) return;
    }
    assigning_ = true;
    // No undo of an assignment: the old text is not kept.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    // SCI_SETTEXT wants a NUL-terminated text; the bytes end at their first NUL
    // anyway (the text load cuts there).
    SendScintilla(SCI_SETTEXT, utf8.c_str());
    // A new text is shown from its start, as a memo does, and the horizontal
    // range follows the new lines rather than the longest line of the old text.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_GOTOPOS, 0);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, 0);
    SendScintilla(SCI_SETXOFFSET, 0);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    assigning_ = false;
    emit changed();
}

void Memo::SetLook(const QFont& font, const QColor& paper) {
    // Through Scintilla's styles directly: QsciScintilla::setFont wants a
    // point size, the window's fonts are given in pixels.
    const QColor ink = palette().color(QPalette::WindowText);
    SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, font.family().toUtf8().constData());
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT,
                  static_cast<long>(font.pixelSize() > 0 ? font.pixelSize() * 75 : font.pointSizeF() * 100));
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, ink);
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, paper);
    SendScintilla(SCI_STYLECLEARALL);
    setPaper(paper);
    setColor(ink);
}

bool Memo::IsEmpty() const { return const_cast<Memo*>(this)->SendScintilla(SCI_GETLENGTH) == 0; }

long long Memo::LineCount() const {
    auto* self = const_cast<Memo*>(this);
    const long lines = self->SendScintilla(SCI_GETLINECOUNT);
    const long lastStart = self->SendScintilla(SCI_POSITIONFROMLINE, lines - 1);
    const long length = self->SendScintilla(SCI_GETLENGTH);
    return lastStart == length ? lines - 1 : lines;
}

long long Memo::CharCount() const {
    auto* self = const_cast<Memo*>(this);
    const long lines = self->SendScintilla(SCI_GETLINECOUNT);
    const long lastStart = self->SendScintilla(SCI_POSITIONFROMLINE, lines - 1);
    const long length = self->SendScintilla(SCI_GETLENGTH);
    // Each Windows-1251 character is one code point in the widget.
    const long before = self->SendScintilla(SCI_INDEXPOSITIONFROMLINE, lines - 1, SC_LINECHARACTERINDEX_UTF32);
    const long last = self->SendScintilla(SCI_COUNTCHARACTERS, lastStart, length);
    return static_cast<long long>(before) + last;
}

bool Memo::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void Memo::keyPressEvent(QKeyEvent* event) {
    // Tab and Shift+Tab move the focus, as in a memo that does not want tabs.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        !(event->modifiers() & Qt::ControlModifier)) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void Memo::OnModified(int modificationType) {
    if (assigning_ || !(modificationType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))) return;
    if (!pending_) {
        pending_ = true;
        // Edits made from code rather than by an event still get reported.
        QMetaObject::invokeMethod(this, &Memo::FlushChange, Qt::QueuedConnection);
    }
}

void Memo::FlushChange() {
    if (!pending_) return;
    pending_ = false;
    emit changed();
}

bool Memo::event(QEvent* event) {
    const bool result = QsciScintilla::event(event);
    FlushChange();  // the change this event made, now that it is complete
    return result;
}

}  // namespace zerkalon::ui
