// What the Latin-letter marks cost when a large text is loaded into a text
// area: the same text set and painted with the marks on and off, side by
// side, best of a few rounds.
//   latin_marks_load [megabytes]   (offscreen; default 100)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QCoreApplication>

#include "bench/russian_text.h"
#include "ui/text_area.h"

namespace {

// Sets the text and lets the area paint it once, as a load does.
double LoadSeconds(const std::string& text, bool marks) {
    zerkalon::ui::TextArea textArea;
    textArea.resize(800, 600);
    textArea.SetLatinMarking(marks);
    textArea.show();
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    textArea.SetText(text);
    textArea.repaint();
    QCoreApplication::processEvents();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    // Half the words in Latin look-alikes, so there is something to mark.
    std::string text = zerkalon::bench::MakeRussianText(megabytes * 1000 * 1000);
    for (std::size_t i = 0; i < text.size(); i += 2)
        if (text[i] == '\xEE') text[i] = 'o';
    double on = 1e9, off = 1e9;
    for (int round = 0; round < 3; ++round) {
        off = std::min(off, LoadSeconds(text, false));
        on = std::min(on, LoadSeconds(text, true));
    }
    std::printf("%zu MB text loaded into a text area (best of 3)\n", megabytes);
    std::printf("  marks off  %6.2f s\n  marks on   %6.2f s  (%+.1f%%)\n", off, on, (on / off - 1) * 100);
    return 0;
}
