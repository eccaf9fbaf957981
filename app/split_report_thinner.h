// SplitReportThinner: stands between a search run and the progress
// presenter, passes every call on, and asks the run for only every
// kEvery-th of the splitting's item reports (with the first and the last).
// Those come one per delimiter otherwise, millions on a large text, while
// the window shows only the latest every few milliseconds; handing each to
// the presenter and the window costs more than the splitting's own work.
// Every state the window shows is one the run reported, and the splitting
// ends, completed or stopped, in the same state as with every report.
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
    void StageBegins(SearchStage stage, std::int64_t items) override { next_.StageBegins(stage, items); }
    void ItemBegins(const ItemProgress& p) override { next_.ItemBegins(p); }
    void ItemAdvances(const ItemProgress& p) override { next_.ItemAdvances(p); }
    void ItemDone(const ItemProgress& p) override { next_.ItemDone(p); }
    void Published(const Publication& publication) override { next_.Published(publication); }
    bool ShouldStop() override { return next_.ShouldStop(); }
    void Stopping() override { next_.Stopping(); }
    std::int64_t SplitReportEvery() const override { return kEvery; }

private:
    ProgressPresenter& next_;
};

}  // namespace zerkalon
