// LookAlikeMarks: the detected look-alike words of a text area, highlighted
// with a Scintilla indicator, counted in the page's status bar, and visited
// one by one (next / previous, round at the ends). Any change of the text
// clears them, since their places would no longer be right.
#pragma once

#include <cstddef>
#include <vector>

#include <QObject>
#include <QString>

#include "app/look_alike_commands.h"
#include "ui/text_area.h"

class QStatusBar;

namespace zerkalon::ui {

class LookAlikeMarks : public QObject {
    Q_OBJECT
public:
    // The highlight: a box drawn under the word, apart from the Latin marks'
    // colour and underline (indicators 8 and 9).
    static constexpr int kIndicator = 10;
    static_assert(kIndicator != TextArea::kLatinColourIndicator && kIndicator != TextArea::kLatinUnderlineIndicator);

    // `status` shows the count and the word visited as its message, in
    // place of its usual texts until the marks go.
    LookAlikeMarks(TextArea* textArea, QStatusBar* status);

    // Highlights `found` (byte places in the text area's UTF-8 text) and shows
    // how many there are; the earlier marks go.
    void Show(std::vector<app::FoundLookAlike> found);
    // Removes the marks and the status text.
    void Clear();
    // Shows a text in the status bar that the next change removes (a
    // rewrite's count).
    void Say(const QString& text);

    // Selects the next (previous) word after (before) the selection and
    // scrolls it into view; from the last word on to the first. False when
    // there is none.
    bool Next();
    bool Previous();

    std::size_t Count() const { return found_.size(); }
    // Whether the text area's byte `position` carries the highlight.
    bool IsMarked(long position) const;

signals:
    // The number of marked words changed (to enable next / previous).
    void countChanged(int count);

private:
    void Visit(std::size_t index);

    TextArea* textArea_;
    QStatusBar* status_;
    std::vector<app::FoundLookAlike> found_;
};

}  // namespace zerkalon::ui
