/*
 * Turns a run's progress values into text and host calls. A counter LineText carries just its kind
 * and numbers until Str() formats them, while the default Report() spreads one ItemReport over the
 * host's virtual setters and then lets pending messages run.
 */
#include "search_host.h"

#include <charconv>

#include "rules_table.h"
#include "search_texts.h"

namespace zerkalon {
namespace {

void AppendNumber(std::string& s, std::int64_t n) {
    // Room for any 64-bit value, at most 19 digits and a minus, so to_chars cannot run out of
    // space.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    s.append(buf, r.ptr);
}

}  // namespace

LineText LineText::Fixed(std::string_view text) {
    LineText t;
    t.kind_ = Kind::Fixed;
    t.fixed_ = text;
    return t;
}

LineText LineText::Owned(std::string text) {
    LineText t;
    t.kind_ = Kind::Owned;
    t.owned_ = std::make_shared<const std::string>(std::move(text));
    return t;
}

std::string LineText::Str() const {
    switch (kind_) {
        case Kind::Fixed:
            return std::string(fixed_);
        case Kind::Owned:
            return *owned_;
        case Kind::Counter:
        case Kind::CounterRemoved: {
            std::string s;
            AppendNumber(s, index_);
            s += texts::kOf;
            AppendNumber(s, max_);
            if (kind_ == Kind::CounterRemoved) {
                s += texts::kRemovedPrefix;
                AppendNumber(s, removed_);
                s += texts::kRemovedSuffix;
            }
            return s;
        }
    }
    // Each Kind returns inside the switch; this only covers a value outside the enum.
    return {};
}

std::vector<RuleRow> RuleRowsOf(const RulesTable& rules) {
    std::vector<RuleRow> rows;
    const int n = rules.RowCount();
    rows.reserve(static_cast<std::size_t>(n > 1 ? n - 1 : 0));
    for (int r = 1; r < n; ++r) rows.push_back({rules.Cells(0, r), rules.Cells(1, r)});
    return rows;
}

void SearchHost::Report(const ItemReport& report) {
    // The position goes first, so a host that clamps like BarState holds it to the old maximum:
    // 150 under 100 becomes 100, even if the maximum then rises to 200.
    if (report.setsPosition) SetItemBarPosition(report.position);
    if (report.setsMax) SetItemBarMax(report.max);
    SetLine(ProcLine::Counter, report.counter);
    if (report.setsWaitMessage) SetLine(ProcLine::Message, LineText::Fixed(texts::kWaitMessage));
    ProcessMessages();
}

}  // namespace zerkalon
