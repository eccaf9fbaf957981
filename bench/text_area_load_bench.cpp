// Where the time and memory of loading a large text into a text area go:
// the file read and its conversion (storage's ReadTextFile), the text area's
// SetUtf8Text, and the editor component alone under each of its options for
// large texts, every part with its wall time and the peak memory it adds
// (resident set, the peak reset before each part), side by side.
//
// Usage: text_area_load_bench TEXT   (QT_QPA_PLATFORM=offscreen is the default)
// Make a text with: build/bench/make_russian_text 100 /tmp/text100.txt
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <Qsci/qsciscintilla.h>

#include "storage/text_files.h"
#include "ui/text_area.h"

using Clock = std::chrono::steady_clock;

namespace {

long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return 0;
}

// The peak resident set from here on starts at the present one.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double textMb = 0;

// Runs `part`, then prints its time and the memory it added at its peak
// and after it.
template <typename Fn>
void Part(const char* name, Fn&& part) {
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    const auto start = Clock::now();
    part();
    QCoreApplication::processEvents();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double peak = static_cast<double>(StatusKb("VmHWM:") - before) / 1024;
    const double kept = static_cast<double>(StatusKb("VmRSS:") - before) / 1024;
    std::printf("%-58s %7.3f s  peak +%6.0f MB (%4.2fx)  kept +%6.0f MB\n", name, seconds, peak, peak / textMb, kept);
}

// The editor component alone, given the text the way a text area would.
struct EditorOptions {
    bool noStyles = false;       // a document without a style byte per character
    bool characterIndex = true;  // the UTF-32 line character index
    bool allocate = false;       // SCI_ALLOCATE before the text
    bool undo = false;           // undo collection on while the text is set
};

void SetInEditor(const std::string& utf8, const EditorOptions& o) {
    auto editor = std::make_unique<QsciScintilla>();
    editor->setUtf8(true);
    // As the text area: only the "before" modifications are reported (the
    // others make QScintilla's accessibility layer convert the whole text).
    editor->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                          QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE);
    if (o.noStyles) {
        const long doc = editor->SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0,
                                               long(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE));
        editor->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0, doc);
        editor->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0, doc);
    }
    if (o.characterIndex)
        editor->SendScintilla(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX,
                              QsciScintillaBase::SC_LINECHARACTERINDEX_UTF32);
    editor->show();
    QCoreApplication::processEvents();
    char label[160];
    std::snprintf(label, sizeof label, "  editor: %s styles, %s char index%s%s", o.noStyles ? "no" : "with",
                  o.characterIndex ? "UTF-32" : "no", o.allocate ? ", SCI_ALLOCATE" : "", o.undo ? ", undo on" : "");
    Part(label, [&] {
        editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, o.undo ? 1 : 0);
        if (o.allocate) editor->SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(utf8.size()));
        editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, utf8.c_str());
        editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
        editor->repaint();
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s TEXT\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    textMb = static_cast<double>(std::filesystem::file_size(path)) / (1024 * 1024);
    std::printf("text: %.1f MB; peak memory of each part beyond what the process held before it\n", textMb);

    {
        zerkalon::ui::TextArea textArea;
        textArea.show();
        QCoreApplication::processEvents();
        zerkalon::LoadedText loaded;
        Part("ReadTextFile (read, detect, decode, line breaks)", [&] { loaded = zerkalon::ReadTextFile(path); });
        std::printf("  UTF-8 text: %.1f MB\n", static_cast<double>(loaded.utf8.size()) / (1024 * 1024));
        Part("TextArea::SetUtf8Text (text area, ready to scroll and type)",
             [&] { textArea.SetUtf8Text(std::move(loaded.utf8)); });
        Part("  then its counts (LineCount, CharCount)",
             [&] { std::printf("  %lld lines, %lld characters\n", textArea.LineCount(), textArea.CharCount()); });
    }
    const std::string utf8 = zerkalon::ReadTextFile(path).utf8;
    SetInEditor(utf8, {});
    SetInEditor(utf8, {.noStyles = true});
    SetInEditor(utf8, {.noStyles = true, .characterIndex = false});
    SetInEditor(utf8, {.noStyles = true, .characterIndex = false, .allocate = true});
    SetInEditor(utf8, {.noStyles = true, .characterIndex = false, .undo = true});
    return 0;
}
