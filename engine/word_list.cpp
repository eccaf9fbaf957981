#include "word_list.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "collation.h"
#include "errors.h"
#include "file_io.h"

namespace zerkalon {
namespace {

// Keeps the first line of each class of equal (folded) lines, in text order.
// Open addressing over indexes into `lines`; no per-line allocation.
std::vector<std::string_view> FirstOfEachEqual(const std::vector<std::string_view>& lines) {
    std::vector<std::string_view> kept;
    std::size_t capacity = 16;
    std::vector<std::uint32_t> slots(capacity, 0);  // 0 = empty, else kept index + 1
    std::vector<std::size_t> hashes;
    auto grow = [&]() {
        capacity *= 2;
        std::vector<std::uint32_t> fresh(capacity, 0);
        for (std::size_t k = 0; k < kept.size(); ++k) {
            std::size_t s = hashes[k] & (capacity - 1);
            while (fresh[s] != 0) s = (s + 1) & (capacity - 1);
            fresh[s] = static_cast<std::uint32_t>(k + 1);
        }
        slots.swap(fresh);
    };
    for (std::string_view line : lines) {
        const std::size_t h = FoldedHash(line);
        std::size_t s = h & (capacity - 1);
        bool seen = false;
        while (slots[s] != 0) {
            const std::size_t k = slots[s] - 1;
            if (hashes[k] == h && FoldedEqual(kept[k], line)) { seen = true; break; }
            s = (s + 1) & (capacity - 1);
        }
        if (seen) continue;
        slots[s] = static_cast<std::uint32_t>(kept.size() + 1);
        kept.push_back(line);
        hashes.push_back(h);
        if (kept.size() * 2 > capacity) grow();
    }
    return kept;
}

}  // namespace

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
    QuickSort(0, Count() - 1);
    Changed();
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
                if (p == i) p = j;
                else if (p == j) p = i;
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
    std::vector<std::string>().swap(lines_);
    if (!sorted_) {
        ForEachTextLine(text, [this](std::string_view line) { lines_.emplace_back(line); });
    } else {
        std::vector<std::string_view> all;
        ForEachTextLine(text, [&all](std::string_view line) { all.push_back(line); });
        std::vector<std::string_view> kept = FirstOfEachEqual(all);
        std::vector<std::string_view>().swap(all);
        // Kept lines are pairwise unequal, so any correct sort gives the
        // order that one-by-one insertion gives.
        std::sort(kept.begin(), kept.end(),
                  [](std::string_view a, std::string_view b) { return CompareStrings(a, b) < 0; });
        lines_.reserve(kept.size());
        for (std::string_view s : kept) lines_.emplace_back(s);
    }
    Changed();
}

void WordList::LoadFromFile(const std::string& path) {
    const std::string bytes = ReadFileBytes(path);
    SetText(bytes);
}

void WordList::SaveToFile(const std::string& path) const {
    WriteFileBytes(path, Text());
}

void WordList::Changed() {
    if (onChange_) onChange_(*this);
}

void WordList::CheckIndex(int index, int limit) const {
    if (index < 0 || index > limit) throw EStringListError(ListIndexMessage(index));
}

}  // namespace zerkalon
