// FindBar: the small bar under a text area that finds a text in it, the way
// text editors do: a find field, previous and next, match case, and for the
// search page a replace row (replace this one, replace all). Esc closes it
// and gives the focus back to the text area; Enter finds the next match,
// Shift+Enter the previous one. Searches wrap around the text's ends.
//
// The text area holds UTF-8; the bar searches its bytes in place (case
// ignored unless asked for, Cyrillic included), so a 200 MB text is searched
// without a copy. A replacement is one Undo step of the text area,
// "Заменить все" too.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace zerkalon::ui {

class TextArea;

class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(TextArea* textArea, bool withReplace, QWidget* parent = nullptr);

    // Shows the bar (with the replace row when asked and offered), takes the
    // text area's selection of one line as the text to find, and puts the
    // focus in the find field.
    void Open(bool replace = false);
    // Hides the bar; the focus goes back to the text area.
    void Close();

    // Selects the next (previous) match after (before) the selection,
    // wrapping around; false when there is none (the bar says so).
    bool FindNext();
    bool FindPrevious();
    // Replaces the selection when it is a match, then finds the next one;
    // false when there was no match to replace.
    bool ReplaceOne();
    // Replaces every match in the text as one Undo step; how many.
    int ReplaceAll();

    QLineEdit* FindField() const { return findField_; }
    QLineEdit* ReplaceField() const { return replaceField_; }
    QCheckBox* MatchCaseBox() const { return matchCase_; }
    QLabel* Message() const { return message_; }
    bool ReplaceShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Find(bool forward);
    // The find text as the text area holds it, and the search flags.
    QByteArray Needle() const;
    void SetUpSearch() const;
    // Searches [from, to) (to < from: backwards); the match's range or none.
    bool SearchIn(long from, long to, long& start, long& end) const;
    bool SearchFolded(long from, long to, long& start, long& end) const;
    void Say(const QString& text);

    TextArea* textArea_;
    QLineEdit* findField_;
    QCheckBox* matchCase_;
    QLabel* message_;
    QWidget* replaceRow_ = nullptr;
    QLineEdit* replaceField_ = nullptr;
};

}  // namespace zerkalon::ui
