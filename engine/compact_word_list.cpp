#include "compact_word_list.h"

#include <algorithm>
#include <utility>

#include "collation.h"
#include "sort_stop.h"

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
        Clear();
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
    // As WordList::Sort: the order is observable only between words that
    // compare equal but differ in their bytes, so any n log n sort does
    // unless such a pair turns up; then the classic procedure decides.
    bool strictlyAscending = true;
    for (std::size_t k = 1; k < index_.size() && strictlyAscending; ++k) {
        strictlyAscending = CompareStrings(Get(k - 1), Get(k)) < 0;
    }
    if (strictlyAscending) return;
    // Positions, not offsets, break ties: a list's offsets need not grow
    // along it.
    std::vector<std::uint32_t> order(index_.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        const int c = CompareStrings(Get(a), Get(b));
        return c < 0 || (c == 0 && a < b);
    });
    bool procedureDecides = false;
    for (std::size_t k = 1; k < order.size() && !procedureDecides; ++k) {
        const std::string_view a = Get(order[k - 1]);
        const std::string_view b = Get(order[k]);
        procedureDecides = a != b && CompareStrings(a, b) == 0;
    }
    if (procedureDecides) {
        std::vector<std::uint32_t>().swap(order);
        QuickSort(0, Count() - 1);
        return;
    }
    std::vector<std::uint64_t> sorted(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) sorted[k] = index_[order[k]];
    index_.swap(sorted);
}

// WordList::QuickSort over the offsets: equal words come out in the order
// this exact procedure gives.
void CompactWordList::QuickSort(int left, int right) {
    int l = left;
    int i;
    do {
        i = l;
        int j = right;
        int p = l + (right - l) / 2;
        do {
            while (CompareStrings(Get(i), Get(p)) < 0) ++i;
            while (CompareStrings(Get(j), Get(p)) > 0) --j;
            if (i <= j) {
                if (i != j) std::swap(index_[i], index_[j]);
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
