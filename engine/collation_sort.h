#pragma once
// Putting a list of words in collation order (CompareStrings) with exactly
// the outcome of the classic middle-pivot quicksort, which callers of the
// word lists may observe, yet in n log n whatever the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/collation.h"

namespace zerkalon {

// The classic middle-pivot quicksort over the positions left..right of a
// list: compare(i, j) compares the words at positions i and j as
// CompareStrings does, swap(i, j) exchanges them. Its worst case is
// quadratic; PlanCollationSort says when its exact order matters.
template <class Compare, class Swap>
void ClassicQuickSort(int left, int right, const Compare& compare, const Swap& swap) {
    int l = left;
    int i;
    do {
        i = l;
        int j = right;
        int p = l + (right - l) / 2;
        do {
            while (compare(i, p) < 0) ++i;
            while (compare(j, p) > 0) --j;
            if (i <= j) {
                if (i != j) swap(i, j);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) ClassicQuickSort(l, j, compare, swap);
        l = i;
    } while (i < right);
}

// What sorting a list of words takes. The classic procedure's order is
// observable only between words that compare equal but differ in their
// bytes; every other arrangement in order is the same sequence of words.
struct CollationSortPlan {
    enum class Step {
        kNothing,           // already strictly ascending
        kReorder,           // position k takes the word now at order[k]
        kClassicQuickSort,  // such a pair turned up: the procedure decides
    };
    Step step = Step::kNothing;
    std::vector<std::uint32_t> order;
};

// wordAt(k) gives the word at position k (anything a string_view is made
// from) for k < count.
template <class WordAt>
CollationSortPlan PlanCollationSort(std::size_t count, const WordAt& wordAt) {
    CollationSortPlan plan;
    bool strictlyAscending = true;  // the common case: nothing to do
    for (std::size_t k = 1; k < count && strictlyAscending; ++k) {
        strictlyAscending = CompareStrings(wordAt(k - 1), wordAt(k)) < 0;
    }
    if (strictlyAscending) return plan;
    // Positions break ties, so the order is that of a stable sort.
    plan.order.resize(count);
    for (std::size_t k = 0; k < count; ++k) plan.order[k] = static_cast<std::uint32_t>(k);
    std::sort(plan.order.begin(), plan.order.end(), [&wordAt](std::uint32_t a, std::uint32_t b) {
        const int c = CompareStrings(wordAt(a), wordAt(b));
        return c < 0 || (c == 0 && a < b);
    });
    for (std::size_t k = 1; k < count; ++k) {
        const std::string_view a = wordAt(plan.order[k - 1]);
        const std::string_view b = wordAt(plan.order[k]);
        if (a != b && CompareStrings(a, b) == 0) {
            plan.step = CollationSortPlan::Step::kClassicQuickSort;
            std::vector<std::uint32_t>().swap(plan.order);
            return plan;
        }
    }
    plan.step = CollationSortPlan::Step::kReorder;
    return plan;
}

}  // namespace zerkalon
