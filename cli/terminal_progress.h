// The command line's view of a search run: a one-line progress display on
// standard error (when it is a terminal), and the interrupt request.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>

#include "engine/search_run.h"

namespace zerkalon::cli {

class TerminalProgress final : public SearchObserver {
public:
    // Set by the SIGINT handler; the run stops at its next question.
    static volatile std::sig_atomic_t interrupted;

    explicit TerminalProgress(bool show) : show_(show) {}

    // Clears the progress line, if one is shown.
    void Clear();

    void RunBegins(const SearchOptions& options) override;
    void StageBegins(SearchStage stage, std::int64_t items) override;
    void ItemBegins(const ItemProgress& p) override { Item(p); }
    void ItemDone(const ItemProgress& p) override { Item(p); }
    bool ShouldStop() override { return interrupted != 0; }

private:
    void Item(const ItemProgress& p) {
        position_ = p.index;
        count_ = p.count;
        if (show_ && (++calls_ & 0x3FF) == 0) MaybeDraw();
    }
    void MaybeDraw();

    bool show_;
    int stages_ = 0, stage_ = 0;
    std::string title_;  // UTF-8
    std::int64_t position_ = 0, count_ = 0;
    std::uint64_t calls_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
    bool drawn_ = false;
};

}  // namespace zerkalon::cli
