/*
 * Keeps a list of strings that is either in free order or held sorted by CompareStrings. While
 * sorted_ is set, Add places lines through Find and drops those already present, and Put and
 * Insert are refused, since a position chosen by the caller could break the order the binary
 * search relies on. Sort carries out the plan it gets from PlanCollationSort, and SetLines
 * replaces the whole content. Methods that change the lines end in Changed, which tells the
 * listener once per call.
 */
#include "engine/word_list.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/collation.h"
#include "engine/collation_sort.h"
#include "engine/errors.h"
#include "engine/line_set.h"

namespace zerkalon {
const std::string& WordList::Get(int index) const {
    // On an empty list the limit is -1, so every index is refused.
    CheckIndex(index, Count() - 1);
    return lines_[static_cast<std::size_t>(index)];
}

void WordList::Put(int index, std::string line) {
    if (sorted_) throw WordListError(kSortedListMessage);
    CheckIndex(index, Count() - 1);
    lines_[static_cast<std::size_t>(index)] = std::move(line);
    Changed();
}

int WordList::Add(std::string line) {
    if (!sorted_) {
        lines_.push_back(std::move(line));
        Changed();
        return Count() - 1;
    }
    const FindResult r = Find(line);
    // The list stays as it was, so the listener is not called.
    if (r.found) return r.index;
    lines_.insert(lines_.begin() + r.index, std::move(line));
    Changed();
    return r.index;
}

void WordList::Insert(int index, std::string line) {
    if (sorted_) throw WordListError(kSortedListMessage);
    // The limit is Count(), not Count() - 1, so a line can also go after the last one.
    CheckIndex(index, Count());
    lines_.insert(lines_.begin() + index, std::move(line));
    Changed();
}

void WordList::Delete(int index) {
    CheckIndex(index, Count() - 1);
    lines_.erase(lines_.begin() + index);
    Changed();
}

void WordList::Clear() {
    if (lines_.empty()) return;
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<std::string>().swap(lines_);
    Changed();
}

WordList::FindResult WordList::Find(std::string_view line) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareStrings(lines_[static_cast<std::size_t>(mid)], line);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // With hi already at mid - 1, this ends the loop at the match. Among several equal
                // lines it need not be the first. Without a match, lo ends as the place to insert:
                // in a, c a search for b ends at 1.
                lo = mid;
            }
        }
    }
    return {found, lo};
}

void WordList::SetSorted(bool sorted) {
    if (sorted_ == sorted) return;
    // Sort must run before the flag is set, as it returns at once on a sorted list. Equal lines
    // already in the list stay.
    if (sorted) Sort();
    sorted_ = sorted;
}

void WordList::Sort() {
    if (sorted_ || Count() < 2) return;
    CollationSortPlan plan =
        PlanCollationSort(lines_.size(), [this](std::size_t k) -> std::string_view { return lines_[k]; });
    switch (plan.step) {
        case CollationSortPlan::Step::kNothing:
            break;
        case CollationSortPlan::Step::kReorder:
            Permute(plan.order);  // in place: no second list of the lines
            break;
        case CollationSortPlan::Step::kClassicQuickSort:
            ClassicQuickSort(
                0, Count() - 1, [this](int i, int j) { return CompareStrings(lines_[i], lines_[j]); },
                [this](int i, int j) { std::swap(lines_[i], lines_[j]); });
            break;
    }
    Changed();
}

void WordList::Permute(std::vector<std::uint32_t>& order) {
    // Follow each cycle of the permutation once, marking a placed index by
    // pointing it at itself.
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        if (order[i] == i) continue;
        // order[j] names the line that belongs at j. With order 2, 0, 1 and lines a, b, c, a is
        // held, c goes to 0, b to 2, and the held a to 1, giving c, a, b.
        std::string held = std::move(lines_[i]);
        std::uint32_t j = i;
        for (;;) {
            const std::uint32_t from = order[j];
            order[j] = j;
            if (from == i) {
                lines_[j] = std::move(held);
                break;
            }
            lines_[j] = std::move(lines_[from]);
            j = from;
        }
    }
    std::vector<std::uint32_t>().swap(order);
}

std::string WordList::Text() const {
    std::size_t total = 0;
    // Each line, the last included, is followed by CR LF, hence the 2.
    for (const std::string& s : lines_) total += s.size() + 2;
    std::string text;
    text.reserve(total);
    for (const std::string& s : lines_) {
        text += s;
        text += "\r\n";
    }
    return text;
}

void WordList::SetText(std::string_view text) {
    SetLines([text](const LineSink& sink) { ForEachTextLine(text, sink); });
}

void WordList::SetLines(const std::function<void(const LineSink&)>& produce) {
    // The old lines are gone before produce runs, so it must not read from them.
    std::vector<std::string>().swap(lines_);
    if (!sorted_) {
        produce([this](std::string_view line) { lines_.emplace_back(line); });
    } else {
        LineSet<FoldedEquality> unique;
        produce([&unique](std::string_view line) { unique.Offer(line); });
        unique.Flush();
        std::vector<std::string_view> kept = unique.Views();
        // Kept lines are pairwise unequal, so any correct sort gives the
        // order that one-by-one insertion gives.
        std::sort(kept.begin(), kept.end(),
                  [](std::string_view a, std::string_view b) { return CompareStrings(a, b) < 0; });
        lines_.reserve(kept.size());
        // The views are copied into strings while unique still exists.
        for (std::string_view s : kept) lines_.emplace_back(s);
    }
    Changed();
}

void WordList::Changed() {
    // The listener is optional, and it runs after the change, so it sees the new content.
    if (onChange_) onChange_(*this);
}

void WordList::CheckIndex(int index, int limit) const {
    if (index < 0 || index > limit) throw WordListError(ListIndexMessage(index));
}

}  // namespace zerkalon
