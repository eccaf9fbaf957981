// TextArea: the plain-text area of the dictionary and search pages, over
// QScintilla (a gap buffer with a compact line index, so a run's publication
// of millions of one-word lines stays fast).
//
// Behaves like a plain text area: no margins, no wrapping, both scroll bars, CR LF
// line ends (pasted ones converted), Tab moves the focus, the usual undo and
// clipboard. Text() and SetText() speak Windows-1251 bytes; the widget holds
// UTF-8 and converts at this boundary, keeping characters the code page lacks. changed() fires only when the text
// really changed: assigning the text it already holds does nothing.
//
// Cost on large texts: QScintilla's accessibility layer turns every insertion,
// deletion and caret move into a character offset by converting the whole text
// before it (a second per keystroke at the end of 50 MB). So the text area has an
// accessible interface of its own (a plain editable-text widget), Scintilla
// reports only the "before" modifications, and changed() is emitted once the
// event that made the change has been handled.
//
// Large texts: the text area's document keeps no style byte per character (one
// style draws all its text), and the character count of the status line is
// kept up to date from each insertion and deletion rather than from
// Scintilla's UTF-32 line character index, which costs seconds to build on a
// 100 MB text (bench/text_area_load_bench prints both).
//
// Undo: typing and pasting undo as Scintilla records them. A whole-text
// replacement (a load, the clear command, a run's words, a rewrite) is one
// Undo step of its own: the replaced text's Scintilla document is kept aside
// whole and put back by one undo(), so neither direction converts or copies
// the text (a run over 200 MB undoes at once). Typing made before such a
// step stays in the text it replaced, but is no longer undone key by key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <Qsci/qsciscintilla.h>

namespace zerkalon::ui {

class TextArea : public QsciScintilla {
    Q_OBJECT
public:
    explicit TextArea(QWidget* parent = nullptr);
    ~TextArea() override;

    // The working text: every character Windows-1251 lacks is the
    // foreign-character stand-in, so no word holding one is ever found.
    std::string Text() const;
    // Replaces the whole text as one Undo step; nothing happens when it is
    // the same.
    void SetText(const std::string& bytes);
    // The text as the widget holds it, in UTF-8: every character kept (a text
    // file is loaded into and saved from this form).
    std::string Utf8Text() const;
    void SetUtf8Text(const std::string& utf8);
    // True when some character has no Windows-1251 form.
    bool HoldsForeignCharacters() const;
    // The fixed-pitch font and the background colour.
    void SetLook(const QFont& font, const QColor& paper);
    bool IsEmpty() const;

    // Undo and redo over both kinds of steps (typing and whole-text
    // replacements); the keys and the menu come here.
    void undo() override;
    void redo() override;
    bool CanUndo() const;
    bool CanRedo() const;
    // The right-click menu: Undo and Redo over both kinds of steps, the
    // clipboard, select all, in the program's language. The caller owns it.
    QMenu* CreateContextMenu();
    // Drops every Undo step (the texts shown at start-up are no step).
    void ForgetUndoHistory();
    // The text as it is now is the saved one (just loaded or written):
    // IsAtSavedText() holds here, and again whenever undo or redo (of
    // typing or of whole-text steps) come back to this text.
    void MarkTextSaved();
    // No text in the history is the saved one any more.
    void ForgetSavedText();
    bool IsAtSavedText() const;
    // Which whole text is shown: a new number for each whole-text
    // replacement, the same again when undo or redo bring that text back.
    // Typing keeps it.
    std::uint64_t WholeTextId() const { return textId_; }
    // A large text shown here is also converted to its working text while
    // the program is idle, piece by piece between events, so that a search
    // run over it need not wait for the conversion (off unless set: the
    // source text's area). Costs the working text's size in memory.
    void SetPreparesWorkingText(bool on);
    // The working text (as Text() gives it) when the idle conversion is
    // complete and nothing has changed since; handed over, not copied.
    std::optional<std::string> TakePreparedWorkingText();
    // While one lives, the whole-text replacements made undo together: the
    // text before the first comes back with one undo (a run's publications).
    class OneUndoStep {
    public:
        explicit OneUndoStep(TextArea& textArea);
        ~OneUndoStep();
        OneUndoStep(const OneUndoStep&) = delete;
        OneUndoStep& operator=(const OneUndoStep&) = delete;

    private:
        TextArea& textArea_;
    };
    // The bytes (UTF-8) the kept texts take at most (512 MiB unless set); the oldest
    // steps go first, the latest one is always kept.
    void SetKeptTextBudget(std::size_t bytes) { keptTextBudget_ = bytes; }
    std::size_t KeptTextBytes() const;

    // Lines and characters as the status text counts them: every CR LF is two
    // characters; a final line break does not begin a further line.
    long long LineCount() const;
    long long CharCount() const;

    // The Latin-letter marks (on by default).
    void SetLatinMarking(bool on);
    bool LatinMarking() const { return latinMarking_; }
    // Whether the character at byte position `position` of the widget's
    // UTF-8 text carries the mark.
    bool IsMarkedLatin(long position) const;
    // The indicators of the marks: text colour and dotted underline.
    static constexpr int kLatinColourIndicator = 8;
    static constexpr int kLatinUnderlineIndicator = 9;

signals:
    void changed();
    // Undo or redo brought back an earlier whole text (WholeTextId).
    void wholeTextRestored();

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Dropped files are for the window to load, not text to insert.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::string_view Utf8View() const;
    void SelectAllText();
    void UseDocumentWithoutStyles();
    void OnModified(int modificationType);
    // Keeps the character count up to date with an insertion or deletion
    // about to happen; an insertion is counted once it is in place (at the
    // next change, or when the count is asked for).
    void CountChange(int type, long position, long length);
    void SettleInsertion() const;
    std::string_view Range(long position, long length) const;
    void FlushChange();
    void OnUpdateUi(int updated);
    // Marks the Latin letters of the lines on screen (and only the columns
    // on screen of a very long line).
    void MarkVisibleLatin();
    void ClearMarks(long start, long end);

    bool latinMarking_ = true;
    // What the last marking covered; marked again when it changes.
    struct Marked {
        long firstLine = -1, lastLine = -1, xOffset = -1, width = -1;
        bool operator==(const Marked&) const = default;
    } marked_;

    // A Scintilla document this text area holds a reference to; released
    // when it goes.
    class DocumentRef {
    public:
        DocumentRef(TextArea& owner, long document) : owner_(&owner), document_(document) {}
        DocumentRef(DocumentRef&& other) noexcept
            : owner_(other.owner_), document_(std::exchange(other.document_, 0)) {}
        DocumentRef& operator=(DocumentRef&& other) noexcept;
        DocumentRef(const DocumentRef&) = delete;
        DocumentRef& operator=(const DocumentRef&) = delete;
        ~DocumentRef();
        // Hands the reference to the caller.
        long Release() { return std::exchange(document_, 0); }

    private:
        TextArea* owner_;
        long document_;
    };
    // A text kept for a whole-text Undo or Redo step: its document as it was.
    struct KeptText {
        DocumentRef document;
        std::size_t bytes = 0;     // its length
        long long characters = 0;  // what CharCount said
        // Where the caret and the view were, to be put back with the text.
        long caret = 0, firstLine = 0, xOffset = 0;
        // Which whole text it was, and whether it was the saved one then.
        std::uint64_t textId = 0;
        bool saved = false;
    };
    // Takes the shown document out as a kept text; `next` is shown instead
    // (the area's document settings carried over to it).
    KeptText KeepPresentText(long next);
    // A new empty document without style bytes, owned by the caller.
    long NewDocument();
    // Shows `document` (owned by the caller, who keeps its reference) with
    // the settings of the one shown now.
    void ShowDocument(long document);
    // Shows `utf8` as the whole text `textId`; `saved`: whether that text,
    // as shown, is the saved one.
    void Assign(const std::string& utf8, std::uint64_t textId, bool saved);
    // After a whole text came in: no typing history, the save point here,
    // and the view from the start of its lines.
    void WholeTextShown(std::uint64_t textId, bool saved);
    void RestoreKept(std::vector<KeptText>& from, std::vector<KeptText>& to);
    void TrimKeptTexts();

    // The idle conversion: `prepared_` grows a piece per step while the
    // text is the one of `preparedAtEdit_`.
    void StartPreparingWorkingText();
    void PrepareNextPiece();
    bool preparesWorkingText_ = false;
    std::string prepared_;
    std::size_t preparedUpTo_ = 0;  // UTF-8 bytes converted
    bool preparing_ = false;
    std::uint64_t preparedAtEdit_ = 0;

    bool assigning_ = false;
    bool pending_ = false;
    long ownDocument_ = 0;              // the document QsciScintilla made
    mutable long long characters_ = 0;  // what CharCount says, once settled
    mutable long insertedAt_ = 0, insertedLength_ = 0;
    std::uint64_t edits_ = 0;  // every change of the text counts one
    std::vector<KeptText> undoTexts_;
    std::vector<KeptText> redoTexts_;
    std::size_t keptTextBudget_ = std::size_t{512} << 20;
    // Saved state: the whole text shown (a new id for each replacement, the
    // kept one's when undo or redo bring a text back), the one that was
    // saved, and whether Scintilla's own save point of the typing history
    // marks the saved state (else the saved state is no longer reachable
    // by undoing typing in this text).
    std::uint64_t textId_ = 1, lastTextId_ = 1;
    std::optional<std::uint64_t> savedTextId_ = 1;
    bool savePointIsSaved_ = true;
    int groupDepth_ = 0;
    bool groupStepTaken_ = false;
};

}  // namespace zerkalon::ui
