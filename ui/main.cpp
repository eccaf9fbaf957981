// Program entry: the application "Zerkalon", its main window and the message
// loop. No command-line options; the exit code is 0.
#include <QApplication>

#include "main_window.h"
#include "error_display.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(zerkalon::ui::kAppTitle));
    QApplication::setApplicationDisplayName(QString::fromLatin1(zerkalon::ui::kAppTitle));
    zerkalon::ui::Guarded(nullptr, [] {
        zerkalon::ui::MainWindow window;
        window.show();
        QApplication::exec();
    });
    return 0;
}
