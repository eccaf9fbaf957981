// UpDown: a spinner of two small arrow buttons with a buddy edit box, as the
// options box has it for the minimum word length. The spinner writes its
// position into the box; text typed into the box becomes the position when
// it is a whole number within the range, other text leaves the position at
// its last valid value (and the box shows that value again once editing
// ends). The Up and Down arrow keys in the box step the position; there is no
// wrap-around at the ends.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace zerkalon::ui {

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent = nullptr);

    int Position() const { return position_; }
    // Clamped to the range; shown in the buddy.
    void SetPosition(int position);
    void Step(int delta) { SetPosition(position_ + delta); }
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void BuddyEdited(const QString& text);

    QLineEdit* buddy_;
    QToolButton* up_;
    QToolButton* down_;
    int minimum_;
    int maximum_;
    int position_;
};

}  // namespace zerkalon::ui
