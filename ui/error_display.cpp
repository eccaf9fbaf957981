/*
 * Shows questions, messages and errors in modal boxes. Ask and Show first look for a replacement
 * function; if one is set, it gets the arguments and no box opens. Both error functions go through
 * Show, so a replacement receives errors too.
 */
#include "ui/error_display.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include "ui/qt_text.h"

namespace zerkalon::ui {
namespace {

// Empty until SetShowerForTesting assigns to it through the returned reference.
MessageBoxes::Shower& TestShower() {
    static MessageBoxes::Shower shower;
    return shower;
}

Questions::Asker& TestAsker() {
    static Questions::Asker asker;
    return asker;
}

}  // namespace

int Questions::Ask(QWidget* owner, const QString& text, const QString& caption, const QStringList& answers) {
    if (TestAsker()) return TestAsker()({owner, text, caption, answers});
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < answers.size(); ++i) {
        // The last answer is the cancelling one. With three answers, Esc gives 2; an empty list
        // returns -1.
        const bool cancels = i + 1 == answers.size();
        buttons << box.addButton(answers[i], cancels ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
        box.setEscapeButton(buttons.last());
    }
    box.exec();
    // The index follows the order of answers, not the order in which the platform lays out the
    // buttons.
    const int chosen = static_cast<int>(buttons.indexOf(box.clickedButton()));
    return chosen < 0 ? static_cast<int>(answers.size()) - 1 : chosen;
}

void Questions::SetAskerForTesting(Asker asker) { TestAsker() = std::move(asker); }

std::string WithFullStop(std::string_view message) {
    std::string out(message);
    // "Failed" gains a stop, while "Failed." and "Failed!" stay as they are, since '!' sorts below
    // '.'. The casts make bytes from 0x80 up, such as Cyrillic letters, compare as larger even
    // where char is signed.
    if (!out.empty() && static_cast<unsigned char>(out.back()) > static_cast<unsigned char>('.')) out += '.';
    return out;
}

void MessageBoxes::Show(QWidget* owner, const QString& text, const QString& caption, QMessageBox::Icon icon) {
    if (TestShower()) {
        TestShower()({owner, text, caption, icon});
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

void MessageBoxes::SetShowerForTesting(Shower shower) { TestShower() = std::move(shower); }

void ShowError(QWidget* owner, const std::exception& error) {
    MessageBoxes::Show(owner, MessageText(WithFullStop(error.what())), QString::fromLatin1(kAppTitle),
                       QMessageBox::Critical);
}

void ShowUnknownError(QWidget* owner) {
    // There is no exception object to take a text from, so only the caption and icon tell of the
    // error.
    MessageBoxes::Show(owner, QString(), QString::fromLatin1(kAppTitle), QMessageBox::Critical);
}

}  // namespace zerkalon::ui
