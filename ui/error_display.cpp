#include "error_display.h"

#include <QApplication>
#include <QWidget>

#include "qt_text.h"

namespace zerkalon::ui {
namespace {

MessageBoxes::Shower& TestShower() {
    static MessageBoxes::Shower shower;
    return shower;
}

}  // namespace

std::string WithFullStop(std::string_view message) {
    std::string out(message);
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
    MessageBoxes::Show(owner, QString(), QString::fromLatin1(kAppTitle), QMessageBox::Critical);
}

}  // namespace zerkalon::ui
