// Drives the real windows through a working session on an X display and
// photographs the screen at each step with ImageMagick's import: the
// dictionary page, its open dialog, the rules page, the search page with a source text, the
// processing window at the end of a run, the found words, the merged
// dictionary and the About window. tools/screenshots.sh runs it under Xvfb.
//
// Usage: ui_screens PROGRAM_FOLDER SOURCE_TEXT OUTPUT_FOLDER
#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>

#include "main_window.h"
#include "progress_dialog.h"
#include "file_dialogs.h"

using zerkalon::ui::MainWindow;
using zerkalon::ui::ProgressDialog;
using zerkalon::ui::QtFileDialogs;

namespace {

QString outDir;
int failures = 0;

void Shoot(const QString& name) {
    QTest::qWait(400);  // let the windows paint
    const QString file = outDir + "/" + name + ".png";
    const int rc = QProcess::execute(QStringLiteral("import"), {"-window", "root", file});
    std::printf("%s %s\n", rc == 0 ? "shot" : "FAILED", qPrintable(file));
    if (rc != 0) ++failures;
}

// Runs `step` once a visible top-level window of type W shows up.
template <typename W>
void WhenShown(std::function<void(W&)> step) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* win = qobject_cast<W*>(w); win && win->isVisible()) {
                timer->stop();
                timer->deleteLater();
                step(*win);
                return;
            }
    });
    timer->start(50);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER SOURCE_TEXT OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Zerkalon"));
    outDir = QString::fromLocal8Bit(argv[3]);
    const std::string sourceText = argv[2];

    MainWindow form(argv[1]);
    form.show();
    QTest::qWait(300);
    Shoot("1-dictionary");
    // The real open dialog of "Загрузить словарь", then cancelled.
    WhenShown<QFileDialog>([](QFileDialog& dialog) {
        Shoot("1b-open-dialog");
        dialog.reject();
    });
    form.button(zerkalon::ui::Command::LoadDictionary)->click();
    form.pages()->setCurrentIndex(1);
    Shoot("2-rules");

    // The source text through the load command, its dialog answered.
    QtFileDialogs::QueueAnswerForTesting(sourceText);
    form.pages()->setCurrentIndex(2);
    form.button(zerkalon::ui::Command::LoadText)->click();
    Shoot("3-search-text");

    // A run: photograph the processing window once the run is over.
    WhenShown<ProgressDialog>([](ProgressDialog& proc) {
        auto* wait = new QTimer;
        QObject::connect(wait, &QTimer::timeout, [wait, &proc] {
            if (!proc.RunDone()) return;
            wait->stop();
            wait->deleteLater();
            Shoot("4-processing");
            proc.StopButton()->click();
        });
        wait->start(50);
    });
    form.button(zerkalon::ui::Command::StartSearch)->click();
    Shoot("5-found-words");

    form.button(zerkalon::ui::Command::AddToDictionary)->click();
    Shoot("6-merged-dictionary");

    WhenShown<QDialog>([](QDialog& about) {
        Shoot("7-about");
        about.accept();
    });
    form.button(zerkalon::ui::Command::About)->click();

    form.close();
    return failures == 0 ? 0 : 1;
}
