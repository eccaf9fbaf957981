/*
 * Draws a run's stage and percentage on one stderr line, redrawn in place, with MaybeDraw limiting
 * how often.
 */
#include "cli/terminal_progress.h"

#include <cstdio>

#include "app/run_texts.h"
#include "storage/cp1251_utf8.h"

namespace zerkalon::cli {

volatile std::sig_atomic_t TerminalProgress::interrupted = 0;

void TerminalProgress::RunBegins(const SearchOptions& options) {
    // 6 with both options set, 4 with neither.
    stages_ = 4 + (options.upperCase ? 1 : 0) + (options.onlyNewWords ? 1 : 0);
}

void TerminalProgress::StageBegins(SearchStage stage, std::int64_t items) {
    // The short-word removal shares the sorting's step.
    if (stage != SearchStage::ShortWordRemoval) ++stage_;
    title_ = Cp1251ToUtf8(StageTitle(stage));
    position_ = 0;
    count_ = items;
    if (show_) MaybeDraw();
}

void TerminalProgress::MaybeDraw() {
    const auto now = std::chrono::steady_clock::now();
    // The first draw, or one after Clear, skips the wait; a stage beginning within 100 ms of the
    // last draw appears only at a later one.
    if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    drawn_ = true;
    const std::int64_t position = position_ < 0 ? 0 : position_;
    // Position 50 of 200 gives 25; a count of 0 shows 0 instead of dividing by it.
    const int percent = count_ > 0 ? static_cast<int>(position * 100 / count_) : 0;
    std::fprintf(stderr, "\r\033[K[%d/%d] %s %3d%%", stage_, stages_, title_.c_str(), percent);
    std::fflush(stderr);
}

void TerminalProgress::Clear() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace zerkalon::cli
