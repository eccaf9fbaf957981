// Times the window's merge of found words into a large dictionary: the
// dictionary page holds DICT (loaded at start-up as the program's own
// dictionary), the search page the words of FOUND, and the merge command
// runs from its button press until the dictionary page shows the result.
// scale_figures.sh sets it beside `LC_ALL=C sort -u` of the same dictionary.
//
// Usage: window_merge_bench DICT FOUND   (QT_QPA_PLATFORM=offscreen is the default)
#include <chrono>
#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QTabWidget>
#include <QToolButton>

#include "storage/file_io.h"
#include "ui/main_window.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zerkalon::ui::Command;
using zerkalon::ui::MainWindow;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DICT FOUND\n", argv[0]);
        return 2;
    }
    char pattern[] = "/tmp/zerkalon-merge-bench-XXXXXX";
    const fs::path appDir = ::mkdtemp(pattern);
    fs::copy_file(argv[1], appDir / "default.zkw");

    int status = 0;
    {
        MainWindow form(appDir.string());
        form.show();
        QCoreApplication::processEvents();
        const long long before = form.dictionaryEdit()->LineCount();
        form.resultsEdit()->SetText(zerkalon::ReadFileBytes(argv[2]));
        form.pages()->setCurrentIndex(2);
        QCoreApplication::processEvents();

        const auto start = Clock::now();
        form.button(Command::AddToDictionary)->click();
        QCoreApplication::processEvents();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long long after = form.dictionaryEdit()->LineCount();
        std::printf("%.3f s to merge %lld found lines into %lld dictionary words: %lld words\n", seconds,
                    form.resultsEdit()->LineCount(), before, after);
        // A merge that kept nothing or lost words measured nothing.
        if (after < before) status = 1;
        // Nothing to save: the bench leaves without the close's question.
        form.dictionaryEdit()->SetText({});
    }
    fs::remove_all(appDir);
    return status;
}
