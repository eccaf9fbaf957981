/*
 * Turns a search run's callbacks into terminal output: progress is redrawn in place on one line of
 * standard error, messages go to the same stream, and the final words and completion lines are
 * kept for the caller. Text is held in Windows-1251 and converted to UTF-8 when printed.
 */
#include "cli_host.h"

#include <cstdio>

#include "cp1251_utf8.h"
#include "word_list.h"

namespace zerkalon::cli {

volatile std::sig_atomic_t CliHost::interrupted = 0;

// An operation line that isn't Owned empties the summary, so a detail after it isn't kept.
void CliHost::SetLine(ProcLine line, const LineText& text) {
    if (line == ProcLine::Operation) {
        operation_ = text.Str();
        if (showProgress_) MaybeDraw();
        // The completion's first line; the second follows as the detail.
        summary_ = text.kind() == LineText::Kind::Owned ? operation_ : std::string();
    } else if (line == ProcLine::Detail && !summary_.empty() && text.kind() == LineText::Kind::Owned) {
        summary_ += '\n';
        summary_ += text.Str();
    }
}

void CliHost::WriteResults(const Publication& text) {
    if (text.Number() == 6 && text.List()) words_ = text.List()->Lines();
}

void CliHost::ShowMessage(const std::string& text, const std::string& caption, MessageIcon) {
    ClearProgress();
    std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Cp1251ToUtf8(caption).c_str(), Cp1251ToUtf8(text).c_str());
}

void CliHost::MaybeDraw() {
    const auto now = std::chrono::steady_clock::now();
    // After ClearProgress drawn_ is false, so the next draw skips this 100 ms limit.
    if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    drawn_ = true;
    // A maximum of 0 shows 0% instead of dividing by zero; 50 of 200 gives 25.
    const int percent = item_.max > 0 ? static_cast<int>(item_.position * 100 / item_.max) : 0;
    std::fprintf(stderr, "\r\033[K[%lld/%lld] %s %3d%%", static_cast<long long>(stage_.position),
                 static_cast<long long>(stage_.max), Cp1251ToUtf8(operation_).c_str(), percent);
    std::fflush(stderr);
}

void CliHost::ClearProgress() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace zerkalon::cli
