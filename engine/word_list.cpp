#include "word_list.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "collation.h"
#include "errors.h"
#include "line_set.h"
#include "sort_stop.h"

namespace zerkalon {
const std::string& WordList::Get(int index) const {
    CheckIndex(index, Count() - 1);
    return lines_[static_cast<std::size_t>(index)];
}

void WordList::Put(int index, std::string line) {
    if (sorted_) throw EStringListError(kSortedListMessage);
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
    if (r.found) return r.index;
    lines_.insert(lines_.begin() + r.index, std::move(line));
    Changed();
    return r.index;
}

void WordList::Insert(int index, std::string line) {
    if (sorted_) throw EStringListError(kSortedListMessage);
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
                lo = mid;
            }
        }
    }
    return {found, lo};
}

void WordList::SetSorted(bool sorted) {
    if (sorted_ == sorted) return;
    if (sorted) Sort();
    sorted_ = sorted;
}

void WordList::Sort() {
    if (sorted_ || Count() < 2) return;
    // The order the procedure gives is observable only between lines that
    // compare equal but differ in their bytes; every other arrangement in
    // order is the same sequence of lines. So sort with a sort that is
    // n log n whatever the input, and fall back to the procedure (whose worst
    // case is quadratic) only when such a pair turns up.
    bool strictlyAscending = true;  // the common case: nothing to do
    for (std::size_t k = 1; k < lines_.size() && strictlyAscending; ++k) {
        strictlyAscending = CompareStrings(lines_[k - 1], lines_[k]) < 0;
    }
    if (!strictlyAscending) {
        std::vector<std::uint32_t> order = SortedOrder();
        bool procedureDecides = false;
        for (std::size_t k = 1; k < order.size() && !procedureDecides; ++k) {
            const std::string& a = lines_[order[k - 1]];
            const std::string& b = lines_[order[k]];
            procedureDecides = a != b && CompareStrings(a, b) == 0;
        }
        if (procedureDecides) {
            QuickSort(0, Count() - 1);
        } else {
            Permute(order);  // in place: no second list of the lines
        }
    }
    Changed();
}

std::vector<std::uint32_t> WordList::SortedOrder(const StopQuestion& stop) const {
    std::vector<std::uint32_t> order(lines_.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
    StopAsker asker(stop);
    std::sort(order.begin(), order.end(), [this, &asker](std::uint32_t a, std::uint32_t b) {
        asker.Due();
        const int c = CompareStrings(lines_[a], lines_[b]);
        return c < 0 || (c == 0 && a < b);
    });
    return order;
}

void WordList::Permute(std::vector<std::uint32_t>& order, const StopQuestion& stop) {
    // Follow each cycle of the permutation once, marking a placed index by
    // pointing it at itself.
    StopAsker asker(stop);
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        if (order[i] == i) continue;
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
            asker.Due();
        }
    }
    std::vector<std::uint32_t>().swap(order);
}

// The classic middle-pivot quicksort; equal lines come out in the order this
// exact procedure gives, which callers may observe.
void WordList::QuickSort(int left, int right) {
    int l = left;
    int i;
    do {
        i = l;
        int j = right;
        int p = l + (right - l) / 2;
        do {
            while (CompareStrings(lines_[i], lines_[p]) < 0) ++i;
            while (CompareStrings(lines_[j], lines_[p]) > 0) --j;
            if (i <= j) {
                if (i != j) std::swap(lines_[i], lines_[j]);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) QuickSort(l, j);
        l = i;
    } while (i < right);
}

std::string WordList::Text() const {
    std::size_t total = 0;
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
        for (std::string_view s : kept) lines_.emplace_back(s);
    }
    Changed();
}

bool WordList::SetDistinctLines(std::vector<std::string> lines, const StopQuestion& stop) {
    lines_.swap(lines);
    std::vector<std::string>().swap(lines);
    if (sorted_ && lines_.size() > 1) {
        try {
            // Sorted with ties in text order, the first line of each run of
            // equal (case-ignored) lines is the one one-by-one adding would
            // keep.
            std::vector<std::uint32_t> order = SortedOrder(stop);
            Permute(order, stop);
        } catch (const SortStopped&) {
            std::vector<std::string>().swap(lines_);
            Changed();
            return false;
        }
        lines_.erase(std::unique(lines_.begin(), lines_.end(),
                                 [](const std::string& a, const std::string& b) { return CompareStrings(a, b) == 0; }),
                     lines_.end());
    }
    Changed();
    return true;
}

void WordList::Changed() {
    if (onChange_) onChange_(*this);
}

void WordList::CheckIndex(int index, int limit) const {
    if (index < 0 || index > limit) throw EStringListError(ListIndexMessage(index));
}

}  // namespace zerkalon
