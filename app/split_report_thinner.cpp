/*
 * Forwards a run's progress calls to next_ in the order they arrive, calling Flush before each one
 * except in PassItemDone.
 */
#include "app/split_report_thinner.h"

namespace zerkalon {

void SplitReportThinner::StageBegins(SearchStage stage, std::int64_t items) {
    // Flush comes first, while splitting_ and untilPassed_ still describe the stage that is
    // ending.
    Flush();
    splitting_ = stage == SearchStage::Splitting;
    untilPassed_ = 1;  // the first report shows at once
    next_.StageBegins(stage, items);
}

void SplitReportThinner::ItemBegins(const ItemProgress& p) {
    Flush();
    next_.ItemBegins(p);
}

void SplitReportThinner::ItemAdvances(const ItemProgress& p) {
    Flush();
    next_.ItemAdvances(p);
}

void SplitReportThinner::PassItemDone(const ItemProgress& p) { next_.ItemDone(p); }

void SplitReportThinner::Published(const Publication& publication) {
    Flush();
    splitting_ = false;
    next_.Published(publication);
}

void SplitReportThinner::Stopping() {
    Flush();
    next_.Stopping();
}

}  // namespace zerkalon
