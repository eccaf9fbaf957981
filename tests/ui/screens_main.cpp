// Drives the real windows through a working session on an X display and
// photographs the screen at each step with ImageMagick's import: the
// dictionary page, its open dialog, the rules page, the search page with a source text, the
// processing window at the end of a run, the found words, the merged
// dictionary, the look-alike commands (the Поиск menu, a mirrored text, the
// detected words highlighted) and the About window. tools/screenshots.sh runs it under Xvfb.
//
// Usage: ui_screens PROGRAM_FOLDER SOURCE_TEXT OUTPUT_FOLDER
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>

#include "app_setup.h"
#include "main_window.h"
#include "progress_dialog.h"
#include "file_dialogs.h"

using zerkalon::ui::MainWindow;
using zerkalon::ui::ProgressDialog;
using zerkalon::ui::QtFileDialogs;

namespace {

QString outDir;
int failures = 0;

QString prefix;  // "dark-" for the pass under a dark desktop scheme

void Shoot(const QString& name) {
    QTest::qWait(400);  // let the windows paint
    const QString file = outDir + "/" + prefix + name + ".png";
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
    zerkalon::ui::SetUpApplication(app);
    // ZERKALON_DARK=1: a dark desktop scheme, light text on dark grey, as a
    // dark theme gives every Qt program.
    if (qEnvironmentVariableIntValue("ZERKALON_DARK") == 1) {
        prefix = QStringLiteral("dark-");
        QPalette dark;
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            dark.setColor(group, QPalette::Window, QColor(45, 45, 48));
            dark.setColor(group, QPalette::Base, QColor(30, 30, 32));
            dark.setColor(group, QPalette::Button, QColor(55, 55, 58));
            dark.setColor(group, QPalette::WindowText, QColor(230, 230, 230));
            dark.setColor(group, QPalette::Text, QColor(230, 230, 230));
            dark.setColor(group, QPalette::ButtonText, QColor(230, 230, 230));
        }
        QApplication::setPalette(dark);
    }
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
    // The Файл menu open.
    form.FileMenu()->popup(form.mapToGlobal(QPoint(4, 20)));
    Shoot("1c-file-menu");
    form.FileMenu()->hide();
    form.pages()->setCurrentIndex(1);
    // The rules grid: Latin letters of the second column marked.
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

    // The look-alike commands: the source text again, the Поиск menu with
    // them, the text mirrored into Latin look-alikes, and those words
    // detected (the dictionary now holds them) with the second one visited.
    QtFileDialogs::QueueAnswerForTesting(sourceText);
    form.pages()->setCurrentIndex(2);
    form.button(zerkalon::ui::Command::LoadText)->click();
    auto* menuBar = form.findChild<QMenuBar*>(QStringLiteral("menuBar"));
    const QRect searchEntry = menuBar->actionGeometry(form.SearchMenu()->menuAction());
    form.SearchMenu()->popup(menuBar->mapToGlobal(searchEntry.bottomLeft()));
    Shoot("6b-search-menu");
    form.SearchMenu()->hide();
    form.button(zerkalon::ui::Command::Mirror)->click();
    Shoot("6c-mirrored");
    form.button(zerkalon::ui::Command::DetectLookAlikes)->click();
    form.button(zerkalon::ui::Command::NextLookAlike)->click();
    form.button(zerkalon::ui::Command::NextLookAlike)->click();
    Shoot("6d-look-alikes");

    WhenShown<QDialog>([](QDialog& about) {
        Shoot("7-about");
        about.accept();
    });
    form.button(zerkalon::ui::Command::About)->click();

    form.close();
    return failures == 0 ? 0 : 1;
}
