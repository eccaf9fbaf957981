// Times the main window with a large text, offscreen (bench/real_window.sh
// drives the real window on an X display): each step also until the window
// is idle again, which is what the user waits for; loading a source text
// into the search page's text area through the load command, switching pages, a keystroke at the
// end of the text, the publication of a split text (every word on a line of
// its own) into the search page's text area, and a whole search run in the processing window.
//
// Usage: ui_window_bench TEXT RULES   (QT_QPA_PLATFORM=offscreen is the default)
// Make a text with: build/bench/make_russian_text 50 /tmp/text50.txt
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "storage/cp1251_utf8.h"
#include "storage/file_io.h"
#include "ui/file_dialogs.h"
#include "ui/main_window.h"
#include "ui/progress_dialog.h"

using zerkalon::ui::MainWindow;
using zerkalon::ui::ProgressDialog;
using zerkalon::ui::QtFileDialogs;
using Clock = std::chrono::steady_clock;

namespace {

// Resident set now and at its peak so far, in MB.
double StatusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024;
    return 0;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What the user waits for: from the start until the program has gone quiet
// (events dispatched, no CPU used for a while: deferred painting, timers and
// layout included), not only until the command's function returned.
double SecondsUntilIdle(Clock::time_point start) {
    constexpr double kQuietCpu = 0.005;
    constexpr auto kQuietFor = std::chrono::milliseconds(300);
    auto busyAt = Clock::now();
    double cpu = CpuSeconds();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        const double now = CpuSeconds();
        if (now - cpu > kQuietCpu) {
            cpu = now;
            busyAt = Clock::now();
        } else if (Clock::now() - busyAt >= kQuietFor) {
            return std::chrono::duration<double>(busyAt - start).count();
        }
    }
}

template <typename Fn>
double Time(Fn&& fn) {
    const auto start = Clock::now();
    fn();
    QCoreApplication::processEvents();
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEXT RULES\n", argv[0]);
        return 2;
    }
    const std::string textPath = std::filesystem::absolute(argv[1]).string();
    const auto appDir = std::filesystem::temp_directory_path() / "zerkalon-ui-bench";
    std::filesystem::create_directories(appDir);
    std::filesystem::copy_file(argv[2], appDir / "default.zkp", std::filesystem::copy_options::overwrite_existing);

    MainWindow form(appDir.string());
    form.show();
    QCoreApplication::processEvents();
    const double mb = static_cast<double>(std::filesystem::file_size(textPath)) / (1024 * 1024);
    std::printf("text: %.1f MB\n", mb);

    QtFileDialogs::QueueAnswerForTesting(textPath);
    form.pages()->setCurrentIndex(2);
    const double before = StatusMb("VmRSS:");
    const double read = Time([&] { (void)zerkalon::ReadFileBytes(textPath); });
    const auto loadStart = Clock::now();
    const double load = Time([&] { form.button(zerkalon::ui::Command::LoadText)->click(); });
    const double loadIdle = SecondsUntilIdle(loadStart);
    std::printf("load command (read, line breaks, conversion, set, counts): %.3f s (file read alone %.3f s)\n", load,
                read);
    std::printf("  until the window is idle again (what the user waits for): %.3f s\n", loadIdle);
    // The peak of the whole process up to here: the window before the load
    // (below), the file read alone, and the load.
    const double peak = StatusMb("VmHWM:");
    std::printf("  peak memory of the process %.0f MB = %.2fx the text (the window held %.0f MB before the load)\n",
                peak, peak / mb, before);
    std::printf("  textArea: %lld lines, %lld characters\n", form.resultsEdit()->LineCount(),
                form.resultsEdit()->CharCount());
    {
        // Where the load's time goes: conversion to UTF-8, then the widget.
        const std::string bytes = form.resultsEdit()->Text();
        std::string utf8;
        const double convert = Time([&] { utf8 = zerkalon::Cp1251ToUtf8(bytes); });
        form.resultsEdit()->SetText(std::string());
        const double set = Time([&] { form.resultsEdit()->SetText(bytes); });
        std::printf("  of which: conversion to UTF-8 %.3f s; SetText (conversion, widget, counts) %.3f s\n", convert,
                    set);
    }

    const double toDict = Time([&] {
        form.pages()->setCurrentIndex(0);
        form.repaint();
    });
    const double toSearch = Time([&] {
        form.pages()->setCurrentIndex(2);
        form.repaint();
    });
    std::printf("page switch with the text loaded: %.4f s away, %.4f s back\n", toDict, toSearch);

    auto* textArea = form.resultsEdit();
    textArea->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    const double key = Time([&] { QTest::keyClick(textArea, Qt::Key_X); });
    std::printf("a keystroke at the end (change handler and status counts): %.4f s\n", key);

    // What publication 1 writes: the text with every delimiter made CR LF.
    std::string split = textArea->Text();
    const double getText = Time([&] { split = textArea->Text(); });
    std::string out;
    out.reserve(split.size() * 6 / 5);
    for (char c : split) {
        if (std::string_view(" \t.,!?:;\"()[]{}*\\/-").find(c) != std::string_view::npos)
            out += "\r\n";
        else
            out += c;
    }
    std::string utf8;
    const double convert = Time([&] { utf8 = zerkalon::Cp1251ToUtf8(out); });
    const double publish = Time([&] { textArea->SetText(out); });
    std::printf("reading the results area's text back: %.3f s\n", getText);
    std::printf("publication of the split text (%.1f MB, %lld lines): %.3f s, of which %.3f s conversion to UTF-8\n",
                static_cast<double>(out.size()) / (1024 * 1024), textArea->LineCount(), publish, convert);
    textArea->SetText(split);

    // A whole run, the processing window closed as soon as it is done.
    double runSeconds = 0;
    Clock::time_point runStart;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* proc = qobject_cast<ProgressDialog*>(w); proc && proc->RunDone()) {
                runSeconds = Seconds(runStart);
                std::printf("  run says: %s\n", qPrintable(proc->LineLabel(zerkalon::ProgressLine::Operation)->text()));
                timer->stop();
                proc->StopButton()->click();
            }
    });
    timer->start(10);
    runStart = Clock::now();
    form.button(zerkalon::ui::Command::StartSearch)->click();
    std::printf("search run in the window, start to end (all publications): %.2f s\n", runSeconds);
    std::printf("  result: %lld lines\n", textArea->LineCount());
    // Undo of the run, as Ctrl+Z does it, until the window is idle.
    const auto undoStart = Clock::now();
    textArea->undo();
    std::printf("undo of the run until idle: %.3f s (%lld lines back)\n", SecondsUntilIdle(undoStart),
                textArea->LineCount());
    const double finalPeak = StatusMb("VmHWM:");
    std::printf("peak memory of the process %.0f MB = %.2fx the text\n", finalPeak, finalPeak / mb);
    std::filesystem::remove_all(appDir);
    return 0;
}
