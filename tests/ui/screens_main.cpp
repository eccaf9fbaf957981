// Drives the real windows through a working session on an X display and
// photographs each step with ImageMagick's import, cut to the windows on
// screen: the three pages, the open dialog, the Файл menu with its recent
// texts, the rules grid with its Latin letters marked, the processing window
// at the end of a run, the found words, the merged dictionary, the look-alike
// commands (the Поиск menu, a mirrored text, the detected words highlighted)
// and the About window. tools/screenshots.sh runs it under Xvfb with a window manager, once
// per look (light, dark desktop scheme, doubled scale); the look comes from
// the environment, the picture names start with ZERKALON_SHOT_PREFIX.
//
// Usage: ui_screens PROGRAM_FOLDER SOURCE_TEXT OUTPUT_FOLDER
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ui/app_setup.h"
#include "ui/error_display.h"
#include "ui/file_dialogs.h"
#include "ui/main_window.h"
#include "ui/progress_dialog.h"

using zerkalon::ui::MainWindow;
using zerkalon::ui::ProgressDialog;
using zerkalon::ui::QtFileDialogs;

namespace {

QString outDir;
QString prefix;
int failures = 0;

// The screen area, in device pixels, of every visible window and menu, with a
// margin for frames and shadows.
QRect WindowsOnScreen() {
    QRect area;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) area |= w->frameGeometry();
    QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen->devicePixelRatio();
    area = area.adjusted(-8, -8, 8, 8).intersected(screen->geometry());
    return {QPoint(qRound(area.left() * ratio), qRound(area.top() * ratio)),
            QSize(qRound(area.width() * ratio), qRound(area.height() * ratio))};
}

void Shoot(const QString& name) {
    QTest::qWait(500);  // let the windows paint and the window manager frame them
    const QString file = outDir + "/" + prefix + name + ".png";
    const QRect r = WindowsOnScreen();
    const QString crop = QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.left()).arg(r.top());
    const int rc = QProcess::execute(QStringLiteral("import"), {"-window", "root", "-crop", crop, "+repage", file});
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
    prefix = qEnvironmentVariable("ZERKALON_SHOT_PREFIX");
    outDir = QString::fromLocal8Bit(argv[3]);
    const std::string sourceText = argv[2];

    // A window nobody answers (a new question of the program) must not hang
    // the script: give up after two minutes.
    QTimer::singleShot(120000, [] {
        std::fprintf(stderr, "ui_screens: a window waits for an answer; giving up\n");
        std::_Exit(3);
    });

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
    // The rules grid: Latin letters of the second column marked.
    Shoot("2-rules");

    // The source text through the load command, its dialog answered.
    QtFileDialogs::QueueAnswerForTesting(sourceText);
    form.pages()->setCurrentIndex(2);
    form.button(zerkalon::ui::Command::LoadText)->click();
    Shoot("3-search-text");

    // The Файл menu open, with the text just loaded among its recent texts.
    QMenu* file = form.FileMenu();
    file->popup(form.mapToGlobal(QPoint(4, 20)));
    QTest::qWait(200);
    file->setActiveAction(form.recentMenu(zerkalon::FileKind::SourceText)->menuAction());
    QTest::keyClick(file, Qt::Key_Right);
    Shoot("3b-file-menu");
    form.recentMenu(zerkalon::FileKind::SourceText)->hide();
    file->hide();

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
    // The run's words are not kept: the load's question is answered "Не сохранять".
    zerkalon::ui::Questions::SetAskerForTesting([](const zerkalon::ui::QuestionCall& question) {
        return static_cast<int>(question.answers.indexOf(QString::fromUtf8("Не сохранять")));
    });
    QtFileDialogs::QueueAnswerForTesting(sourceText);
    form.pages()->setCurrentIndex(2);
    form.button(zerkalon::ui::Command::LoadText)->click();
    zerkalon::ui::Questions::SetAskerForTesting(nullptr);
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

    // The merged dictionary is unsaved: the close asks, and is told not to
    // save (the program folder is a scratch copy anyway).
    WhenShown<QMessageBox>([](QMessageBox& ask) {
        if (QAbstractButton* discard = ask.button(QMessageBox::Discard))
            discard->click();
        else
            ask.reject();
    });
    form.close();
    return failures == 0 ? 0 : 1;
}
