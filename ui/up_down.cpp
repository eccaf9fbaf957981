/*
 * Keeps an integer position in step with a line edit supplied by the caller. Button clicks and
 * arrow keys go through Step to SetPosition, which clamps and rewrites the box. Typing goes
 * through BuddyEdited, which changes only the position, until editingFinished writes it back.
 */
#include "ui/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace zerkalon::ui {

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), buddy_(buddy), minimum_(minimum), maximum_(maximum), position_(minimum) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    for (QToolButton* b : {up_, down_}) {
        b->setArrowType(b == up_ ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        // Clicking an arrow leaves the focus in the box, so it does not end the edit.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(7, 4));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(buddy_, &QLineEdit::textEdited, this, &UpDown::BuddyEdited);
    connect(buddy_, &QLineEdit::editingFinished, this, [this] { SetPosition(position_); });
    buddy_->installEventFilter(this);
    SetPosition(minimum);
}

void UpDown::SetPosition(int position) {
    position_ = std::clamp(position, minimum_, maximum_);
    const QString text = QString::number(position_);
    // setText emits no textEdited, so BuddyEdited is not re-entered; equal text is left alone to
    // keep the cursor in place.
    if (buddy_->text() != text) buddy_->setText(text);
}

void UpDown::BuddyEdited(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    // The box is not corrected here, as the number may be half typed: with a range of 10 to 20,
    // "1" leaves the position alone, then "15" sets it.
    if (ok && value >= minimum_ && value <= maximum_) position_ = value;
}

bool UpDown::eventFilter(QObject* object, QEvent* event) {
    if (object == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(object, event);
}

}  // namespace zerkalon::ui
