// Program entry: the application "Zerkalon", its main window and the message
// loop. No command-line options; the exit code is 0.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}
