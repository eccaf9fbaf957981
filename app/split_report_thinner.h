// SplitReportThinner: stands between a search run and the progress
// presenter and passes every call on, except the splitting's item reports.
// Those come one per delimiter, millions on a large text, while the window
// shows only the latest every few milliseconds; handing each to the
// presenter and the window costs more than the splitting's own work. So it
// passes on the first, every kEvery-th, and always the latest one before
// anything else reaches the presenter (a stop, the publication, the next
// stage). Every state the window shows is one the run reported, and the
// splitting ends, completed or stopped, in the same state as with every
// report passed on.
#pragma once

#include <cstdint>

#include "app/progress_presenter.h"
#include "engine/search_run.h"

namespace zerkalon {

class SplitReportThinner final : public SearchObserver {
public:
    static constexpr int kEvery = 64;

    explicit SplitReportThinner(ProgressPresenter& presenter) : next_(presenter) {}

    void RunBegins(const SearchOptions& options) override { next_.RunBegins(options); }
    void StageBegins(SearchStage stage, std::int64_t items) override;
    void ItemBegins(const ItemProgress& p) override;
    void ItemAdvances(const ItemProgress& p) override;
    void ItemDone(const ItemProgress& p) override {
        if (!splitting_) return PassItemDone(p);
        pending_ = p;
        hasPending_ = true;
        if (--untilPassed_ == 0) Flush();
    }
    void Published(const Publication& publication) override;
    bool ShouldStop() override {
        // While splitting, the presenter's answer is only the stop button's
        // request (the window pumps its events from the reports).
        if (splitting_ && !next_.StopRequested()) return false;
        Flush();
        return next_.ShouldStop();
    }
    void Stopping() override;

private:
    void Flush() {
        untilPassed_ = kEvery;
        if (!hasPending_) return;
        hasPending_ = false;
        next_.ItemDone(pending_);
    }
    void PassItemDone(const ItemProgress& p);

    ProgressPresenter& next_;
    bool splitting_ = false;
    bool hasPending_ = false;
    int untilPassed_ = 1;
    ItemProgress pending_;
};

}  // namespace zerkalon
