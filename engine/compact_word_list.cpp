#include "engine/compact_word_list.h"

#include <algorithm>
#include <utility>

#include "engine/collation.h"
#include "engine/collation_sort.h"
#include "engine/sort_stop.h"

namespace zerkalon {

std::string CompactWordList::Text() const {
    std::size_t total = 0;
    for (std::uint64_t off : index_) total += words_.At(off).size() + 2;
    std::string text;
    text.reserve(total);
    for (std::uint64_t off : index_) {
        text += words_.At(off);
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> CompactWordList::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(index_.size());
    for (std::uint64_t off : index_) lines.emplace_back(words_.At(off));
    return lines;
}

bool CompactWordList::SetDistinctWords(WordArena words, const StopQuestion& stop) {
    Clear();
    words_ = std::move(words);
    index_.reserve(words_.Count());
    words_.ForEach([this](std::uint64_t off, std::string_view) { index_.push_back(off); });
    if (!sorted_ || index_.size() < 2) return true;
    // The offsets grow in the words' order, so ordering by word with ties by
    // offset puts the first word of each run of equal (case-ignored) words
    // first: the one one-by-one adding would keep.
    try {
        StopAsker asker(stop);
        std::sort(index_.begin(), index_.end(), [this, &asker](std::uint64_t a, std::uint64_t b) {
            asker.Due();
            const int c = CompareStrings(words_.At(a), words_.At(b));
            return c < 0 || (c == 0 && a < b);
        });
    } catch (const SortStopped&) {
        // The sort's half-done order is no order (and a comparison that
        // threw may have left a word twice): the words as given, each once.
        index_.clear();
        words_.ForEach([this](std::uint64_t off, std::string_view) { index_.push_back(off); });
        return false;
    }
    index_.erase(std::unique(index_.begin(), index_.end(),
                             [this](std::uint64_t a, std::uint64_t b) {
                                 return CompareStrings(words_.At(a), words_.At(b)) == 0;
                             }),
                 index_.end());
    return true;
}

void CompactWordList::SetSorted(bool sorted) {
    if (sorted_ == sorted) return;
    if (sorted) Sort();
    sorted_ = sorted;
}

void CompactWordList::Sort() {
    if (index_.size() < 2) return;
    // Positions, not offsets, are sorted: a list's offsets need not grow
    // along it.
    CollationSortPlan plan = PlanCollationSort(index_.size(), [this](std::size_t k) { return Get(k); });
    switch (plan.step) {
        case CollationSortPlan::Step::kNothing:
            break;
        case CollationSortPlan::Step::kReorder: {
            std::vector<std::uint64_t> sorted(plan.order.size());
            for (std::size_t k = 0; k < plan.order.size(); ++k) sorted[k] = index_[plan.order[k]];
            index_.swap(sorted);
            break;
        }
        case CollationSortPlan::Step::kClassicQuickSort:
            ClassicQuickSort(
                0, Count() - 1, [this](int i, int j) { return CompareStrings(Get(i), Get(j)); },
                [this](int i, int j) { std::swap(index_[i], index_[j]); });
            break;
    }
}

void CompactWordList::Rewrite(const Rewriter& rewrite) {
    WordArena rewritten;
    std::string out;
    std::size_t k = 0;
    try {
        for (bool goOn = true; k < index_.size() && goOn; ++k) {
            out.clear();
            goOn = rewrite(k, words_.At(index_[k]), out);
            index_[k] = rewritten.Add(out);
        }
        for (; k < index_.size(); ++k) index_[k] = rewritten.Add(words_.At(index_[k]));
    } catch (...) {
        Clear();  // the offsets point into two arenas now
        throw;
    }
    words_ = std::move(rewritten);
}

void CompactWordList::Clear() {
    words_ = WordArena();
    std::vector<std::uint64_t>().swap(index_);
}

}  // namespace zerkalon
