// What the text area's whole-text Undo step costs on a large text: the
// process's memory with the text shown, after a replacement that keeps it
// for Undo, and after undoing it, side by side with the text's size.
//   undo_memory [megabytes]   (offscreen; default 100)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>

#include "bench/russian_text.h"
#include "ui/text_area.h"

namespace {

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096 / 1e6;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    zerkalon::ui::TextArea textArea;
    const double empty = ResidentMb();
    {
        std::string text = zerkalon::bench::MakeRussianText(megabytes * 1000 * 1000);
        textArea.SetText(std::move(text));
    }
    textArea.ForgetUndoHistory();
    const double shown = ResidentMb();
    auto start = std::chrono::steady_clock::now();
    textArea.SetText("\r\n");  // as the clear command or a run's short result would
    const double replaceSeconds = Seconds(start);
    const double kept = ResidentMb();
    const double keptMb = static_cast<double>(textArea.KeptTextBytes()) / 1e6;
    start = std::chrono::steady_clock::now();
    textArea.undo();
    const double undoSeconds = Seconds(start);
    const double undone = ResidentMb();
    std::printf("text                         %8zu MB (Windows-1251)\n", megabytes);
    std::printf("resident, empty text area    %8.0f MB\n", empty);
    std::printf("resident, text shown         %8.0f MB\n", shown);
    std::printf("resident, text replaced      %8.0f MB (the Undo step keeps %.0f MB)\n", kept, keptMb);
    std::printf("resident, replacement undone %8.0f MB\n", undone);
    std::printf("replace %.2f s, undo %.2f s\n", replaceSeconds, undoSeconds);
    return 0;
}
