// Message boxes of the program, behind a seam tests can script, and the
// general error display: an error escaping a handler is shown in a box
// captioned "Zerkalon" with the error icon and OK, and the program goes on.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace zerkalon::ui {

// The application title: caption of the error display.
inline constexpr const char* kAppTitle = "Zerkalon";

// The error's message with a full stop appended when it is not empty and its
// last byte has a code above that of "." (so a letter or digit gets one, ".",
// "!" or ")" does not).
std::string WithFullStop(std::string_view message);

// One modal box with an OK button. Tests replace the shower to record the
// boxes instead of showing them.
struct MessageBoxCall {
    QWidget* owner;
    QString text;
    QString caption;
    QMessageBox::Icon icon;
};
class MessageBoxes {
public:
    using Shower = std::function<void(const MessageBoxCall&)>;
    static void Show(QWidget* owner, const QString& text, const QString& caption, QMessageBox::Icon icon);
    // Null restores the real boxes.
    static void SetShowerForTesting(Shower shower);
};

// A question with a button per answer (UTF-8 labels, the last one the
// cancelling answer that Esc and the close box give). Ask returns the index
// of the answer chosen; tests replace the asker to script the answers.
struct QuestionCall {
    QWidget* owner;
    QString text;
    QString caption;
    QStringList answers;
};
class Questions {
public:
    using Asker = std::function<int(const QuestionCall&)>;
    static int Ask(QWidget* owner, const QString& text, const QString& caption, const QStringList& answers);
    // Null restores the real questions.
    static void SetAskerForTesting(Asker asker);
};

// Shows the current exception (call inside a catch block) in the general
// error display. Messages are UTF-8 when valid (paths), else Windows-1251.
void ShowError(QWidget* owner, const std::exception& error);
void ShowUnknownError(QWidget* owner);

// Runs a handler; whatever it throws goes to the general error display.
template <typename Fn>
void Guarded(QWidget* owner, Fn&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowError(owner, e);
    } catch (...) {
        ShowUnknownError(owner);
    }
}

}  // namespace zerkalon::ui
