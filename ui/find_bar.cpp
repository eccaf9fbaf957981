/*
 * Builds a find and replace strip for a Scintilla text area and runs its searches. Buttons and
 * keys lead to Find, ReplaceOne or ReplaceAll, which call SetUpSearch first and then SearchIn;
 * that picks Scintilla's own search when case matters and the folded scan otherwise. Both ways
 * leave the match as Scintilla's target range, the shared state from which a replacement is made.
 * Positions are byte offsets into UTF-8 text, not character counts. Results reach the user as the
 * text area's selection and a short message in the bar.
 */
#include "ui/find_bar.h"

#include <algorithm>
#include <vector>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/look.h"
#include "ui/text_area.h"

namespace zerkalon::ui {
namespace {

using Sci = QsciScintillaBase;

// NoFocus keeps the keyboard in the field being edited when a button is clicked, so the user can
// go on typing or press Enter again. The text and hint are decoded as UTF-8 for the Cyrillic and
// arrow characters; the object name is plain Latin-1.
QToolButton* NewButton(const char* text, const char* hint, const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromUtf8(text));
    button->setToolTip(QString::fromUtf8(hint));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* NewCaption(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    // The two captions share a width, so the fields stand one above the other.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromUtf8("Заменить на:")) + 4);
    return label;
}

}  // namespace

// Without withReplace both replaceRow_ and replaceField_ stay null, and the replace methods and
// Open test for that. The bar and its replace row start hidden until Open shows them. Both fields
// send their events through eventFilter, since a line edit sees a key press before the bar does.
FindBar::FindBar(TextArea* textArea, bool withReplace, QWidget* parent) : QWidget(parent), textArea_(textArea) {
    setObjectName(QStringLiteral("findBar"));
    setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(2, 1, 2, 1);
    rows->setSpacing(1);

    auto* findRow = new QHBoxLayout;
    findRow->setSpacing(2);
    findRow->addWidget(NewCaption("Найти:", this));
    findField_ = new QLineEdit(this);
    findField_->setObjectName(QStringLiteral("findField"));
    findField_->setPalette(ApricotPalette());
    findField_->installEventFilter(this);
    findRow->addWidget(findField_, 1);
    QToolButton* previous = NewButton("▲", "Найти ранее (Shift+F3, Ctrl+Shift+G)", "findPreviousButton", this);
    QToolButton* next = NewButton("▼", "Найти далее (F3, Ctrl+G)", "findNextButton", this);
    connect(previous, &QToolButton::clicked, this, [this] { FindPrevious(); });
    connect(next, &QToolButton::clicked, this, [this] { FindNext(); });
    findRow->addWidget(previous);
    findRow->addWidget(next);
    matchCase_ = new QCheckBox(QString::fromUtf8("Учитывать регистр"), this);
    matchCase_->setObjectName(QStringLiteral("matchCaseBox"));
    findRow->addWidget(matchCase_);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("findMessage"));
    // Room is reserved for a message in advance, so the find field does not shrink when the wrap
    // notice appears.
    message_->setMinimumWidth(message_->fontMetrics().horizontalAdvance(QString::fromUtf8("Поиск продолжен с начала")));
    findRow->addWidget(message_);
    QToolButton* close = NewButton("✕", "Закрыть (Esc)", "findCloseButton", this);
    connect(close, &QToolButton::clicked, this, &FindBar::Close);
    findRow->addWidget(close);
    rows->addLayout(findRow);

    if (withReplace) {
        replaceRow_ = new QWidget(this);
        auto* replaceRow = new QHBoxLayout(replaceRow_);
        replaceRow->setContentsMargins(0, 0, 0, 0);
        replaceRow->setSpacing(2);
        replaceRow->addWidget(NewCaption("Заменить на:", replaceRow_));
        replaceField_ = new QLineEdit(replaceRow_);
        replaceField_->setObjectName(QStringLiteral("replaceField"));
        replaceField_->setPalette(ApricotPalette());
        replaceField_->installEventFilter(this);
        replaceRow->addWidget(replaceField_, 1);
        QToolButton* one = NewButton("Заменить", "Заменить найденное и найти далее", "replaceButton", replaceRow_);
        QToolButton* all =
            NewButton("Заменить все", "Заменить все совпадения в тексте", "replaceAllButton", replaceRow_);
        connect(one, &QToolButton::clicked, this, [this] { ReplaceOne(); });
        connect(all, &QToolButton::clicked, this, [this] { ReplaceAll(); });
        replaceRow->addWidget(one);
        replaceRow->addWidget(all);
        rows->addWidget(replaceRow_);
        replaceRow_->hide();
    }
    // A new text to find or another case rule: the old verdict no longer holds.
    connect(findField_, &QLineEdit::textChanged, this, [this] { Say({}); });
    connect(matchCase_, &QCheckBox::toggled, this, [this] { Say({}); });
    hide();
}

// Asks isHidden rather than isVisible: a child of a hidden bar is not visible, yet its own hidden
// flag still tells whether the row was turned on. The row therefore survives closing and reopening
// the bar.
bool FindBar::ReplaceShown() const { return replaceRow_ && !replaceRow_->isHidden(); }

// Never takes the replace row away once it is shown; a plain Open leaves it as it was. A selection
// that is empty, too long or spread over lines leaves the previous find text in place.
void FindBar::Open(bool replace) {
    if (replaceRow_) replaceRow_->setVisible(replace || ReplaceShown());
    // A selection within one line is what the user wants to find.
    const long start = textArea_->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long end = textArea_->SendScintilla(Sci::SCI_GETSELECTIONEND);
    // The limit counts bytes, so it admits 999 Latin letters but only 499 two-byte Cyrillic ones.
    // It is tested before selectedText, which spares copying a huge selection.
    if (end > start && end - start < 1000) {
        const QString selected = textArea_->selectedText();
        if (!selected.contains(QLatin1Char('\n')) && !selected.contains(QLatin1Char('\r')))
            findField_->setText(selected);
    }
    show();
    // The replace field gets the focus only when there is already something to find; otherwise the
    // find text has to be typed first.
    QLineEdit* field = replace && replaceField_ && !findField_->text().isEmpty() ? replaceField_ : findField_;
    field->setFocus();
    field->selectAll();
}

void FindBar::Close() {
    hide();
    textArea_->setFocus();
}

// Catches Esc when the focus is on a child without the event filter, such as the case box, which
// passes the key up to its parent.
void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true consumes the key, so the line edit does not handle it as well. Shift matters only
// in the find field; in the replace field Enter replaces with or without it.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == replaceField_)
                ReplaceOne();
            else if (key->modifiers() & Qt::ShiftModifier)
                FindPrevious();
            else
                FindNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QByteArray FindBar::Needle() const {
    // The widget's text has CR LF line ends; a find text has no line break.
    return findField_->text().toUtf8();
}

// The flags affect only Scintilla's search, used when the case box is checked; SearchFolded does
// not read them.
void FindBar::SetUpSearch() const {
    textArea_->SendScintilla(Sci::SCI_SETSEARCHFLAGS, matchCase_->isChecked() ? Sci::SCFIND_MATCHCASE : 0);
}

namespace {

// The code point of the UTF-8 character at `p` (at most `left` bytes) and its
// length; a byte that starts no valid character stands for itself.
int DecodeUtf8(const unsigned char* p, long left, char32_t& cp) {
    const unsigned char b = p[0];
    // The leading bits give the length: 110 means two bytes, 1110 three, 11110 four. A
    // continuation byte or any other pattern gives 0 and is treated as a single stray byte.
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || n > left) {
        cp = 0xDC00 + b;  // no character folds to it
        return 1;
    }
    // The mask drops the length bits, and each further byte adds six. For D0 96 (Ж), n is 2 and
    // the mask 1F, so cp starts as 10 hex and becomes (10 << 6) | 16 = 416 hex.
    cp = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80) {
            cp = 0xDC00 + b;
            return 1;
        }
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    return n;
}

// Folds one code point to one code point, so "ß" does not match "ss".
char32_t Folded(char32_t cp) { return QChar::toCaseFolded(cp); }

// Continuation bytes have the form 10xxxxxx; skipping them keeps a match from starting inside a
// character, also when the scan steps backwards byte by byte.
bool IsCharacterStart(unsigned char b) { return (b & 0xC0) != 0x80; }

}  // namespace

// Case ignored: Scintilla's own folding leaves Cyrillic letters alone here, so
// the text is compared character by character, case folded, in place.
bool FindBar::SearchFolded(long from, long to, long& start, long& end) const {
    std::vector<char32_t> needle;
    const QString find = findField_->text();
    for (const char32_t cp : find.toUcs4()) needle.push_back(Folded(cp));
    if (needle.empty()) return false;
    const long length = textArea_->SendScintilla(Sci::SCI_GETLENGTH);
    // The pointer leads into Scintilla's own buffer and holds only until the text changes, so it
    // is fetched again for each search and must not be kept across a replacement.
    const auto* text = reinterpret_cast<const unsigned char*>(textArea_->SendScintilla(Sci::SCI_GETCHARACTERPOINTER));
    const long low = std::min(from, to), high = std::max(from, to);
    // A match starting at `at` and ending by `high`.
    const auto matchAt = [&](long at, long& matchEnd) {
        long p = at;
        for (const char32_t want : needle) {
            if (p >= high) return false;
            char32_t cp = 0;
            // The byte length comes from the text, not from the needle, because characters that
            // fold alike may differ in size: the three-byte Kelvin sign matches a one-byte "k".
            // Passing length - p stops the decoder at the end of the text.
            p += DecodeUtf8(text + p, length - p, cp);
            if (Folded(cp) != want) return false;
        }
        matchEnd = p;
        return true;
    };
    if (from <= to) {
        for (long at = low; at < high; ++at)
            if (IsCharacterStart(text[at]) && matchAt(at, end)) {
                start = at;
                return true;
            }
    } else {
        // Starts are tried from the far end down, so the first hit is the match nearest before
        // `from`.
        for (long at = high - 1; at >= low; --at)
            if (IsCharacterStart(text[at]) && matchAt(at, end)) {
                start = at;
                return true;
            }
    }
    return false;
}

// On failure `start` and `end` must not be used. On success the target is the match, whichever
// search found it.
bool FindBar::SearchIn(long from, long to, long& start, long& end) const {
    if (!matchCase_->isChecked()) {
        if (!SearchFolded(from, to, start, end)) return false;
        // Later steps (replacing) work on the target, as after Scintilla's search.
        textArea_->SendScintilla(Sci::SCI_SETTARGETSTART, start);
        textArea_->SendScintilla(Sci::SCI_SETTARGETEND, end);
        return true;
    }
    const QByteArray needle = Needle();
    // A target whose start lies after its end makes Scintilla search backwards, so the same call
    // serves both directions.
    textArea_->SendScintilla(Sci::SCI_SETTARGETSTART, from);
    textArea_->SendScintilla(Sci::SCI_SETTARGETEND, to);
    const long at = textArea_->SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()),
                                             needle.constData());
    if (at < 0) return false;
    start = textArea_->SendScintilla(Sci::SCI_GETTARGETSTART);
    end = textArea_->SendScintilla(Sci::SCI_GETTARGETEND);
    return true;
}

void FindBar::Say(const QString& text) {
    if (message_->text() != text) message_->setText(text);
}

// Searching from the selection's far edge steps past the current match. With "ab" selected at 0 to
// 2 in "abab", forward finds 2 to 4; the next call finds nothing from 4 on and wraps to 0. The
// wrapped range includes the selection, so a sole match is found again instead of being reported
// as missing.
bool FindBar::Find(bool forward) {
    if (Needle().isEmpty()) {
        Open();
        return false;
    }
    SetUpSearch();
    const long length = textArea_->SendScintilla(Sci::SCI_GETLENGTH);
    const long selStart = textArea_->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long selEnd = textArea_->SendScintilla(Sci::SCI_GETSELECTIONEND);
    long start = 0, end = 0;
    bool wrapped = false;
    bool found = forward ? SearchIn(selEnd, length, start, end) : SearchIn(selStart, 0, start, end);
    if (!found) {
        wrapped = true;
        found = forward ? SearchIn(0, selEnd, start, end) : SearchIn(length, selStart, start, end);
    }
    if (!found) {
        Say(QString::fromUtf8("Не найдено"));
        return false;
    }
    textArea_->SendScintilla(Sci::SCI_SETSEL, start, end);
    // The second position has priority, so a match too wide for the view shows its beginning.
    textArea_->SendScintilla(Sci::SCI_SCROLLRANGE, end, start);
    Say(wrapped ? QString::fromUtf8(forward ? "Поиск продолжен с начала" : "Поиск продолжен с конца") : QString());
    return true;
}

bool FindBar::FindNext() { return Find(true); }
bool FindBar::FindPrevious() { return Find(false); }

// When the selection is no match, this only moves to the next one, so a first press selects and a
// second replaces.
bool FindBar::ReplaceOne() {
    if (!replaceField_ || Needle().isEmpty() || textArea_->isReadOnly()) return false;
    SetUpSearch();
    const long selStart = textArea_->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long selEnd = textArea_->SendScintilla(Sci::SCI_GETSELECTIONEND);
    long start = 0, end = 0;
    // The selection is replaced only when it is a match as a whole.
    if (selEnd > selStart && SearchIn(selStart, selEnd, start, end) && start == selStart && end == selEnd) {
        const QByteArray replacement = replaceField_->text().toUtf8();
        textArea_->SendScintilla(Sci::SCI_SETTARGETSTART, start);
        textArea_->SendScintilla(Sci::SCI_SETTARGETEND, end);
        textArea_->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(replacement.size()),
                                 replacement.constData());
        // The caret goes behind the inserted bytes, so FindNext starts after the replacement and
        // not inside it.
        textArea_->SendScintilla(Sci::SCI_SETSEL, start + replacement.size(), start + replacement.size());
        FindNext();
        return true;
    }
    FindNext();
    return false;
}

// Goes through the text once from its beginning, wherever the caret is, and does not wrap.
int FindBar::ReplaceAll() {
    if (!replaceField_ || Needle().isEmpty() || textArea_->isReadOnly()) return 0;
    SetUpSearch();
    const QByteArray replacement = replaceField_->text().toUtf8();
    int count = 0;
    long from = 0;
    long start = 0, end = 0;
    textArea_->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    // The length is read anew on each pass because replacements change it.
    while (SearchIn(from, textArea_->SendScintilla(Sci::SCI_GETLENGTH), start, end)) {
        textArea_->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(replacement.size()),
                                 replacement.constData());
        // After a replacement the target covers the inserted text, so the search resumes behind it
        // and never matches its own output. Replacing "a" by "aa" in "aba" gives "aaba" with
        // `from` 2, then "aabaa" with `from` 5, and stops with a count of 2.
        from = textArea_->SendScintilla(Sci::SCI_GETTARGETEND);
        ++count;
        // An empty match cannot happen (the needle is not empty), so `from` grows.
    }
    textArea_->SendScintilla(Sci::SCI_ENDUNDOACTION);
    Say(count == 0 ? QString::fromUtf8("Не найдено") : QString::fromUtf8("Заменено: %1").arg(count));
    return count;
}

}  // namespace zerkalon::ui
