// Program entry: the application "Zerkalon" and its main window. Files named
// on the command line (`zerkalon FILE...`, as a file manager's "Open with"
// passes them) are loaded by kind once the window is up. The exit code is 0.
#include <QApplication>

#include "ui/app_setup.h"
#include "ui/error_display.h"
#include "ui/lock_wait_message.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zerkalon::ui::SetUpApplication(app);
    zerkalon::ui::InstallLockWaitMessage();
    zerkalon::ui::Guarded(nullptr, [] {
        zerkalon::ui::MainWindow window;
        window.show();
        window.OpenFiles(QApplication::arguments().mid(1));
        QApplication::exec();
    });
    return 0;
}
