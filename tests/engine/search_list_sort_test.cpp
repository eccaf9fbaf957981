// Re-sorting the working list after the rewriting stages: whatever sort is
// used, the list must come out exactly as the classic middle-pivot quicksort
// leaves it, including the order of lines that compare equal.
#include <random>

#include <gtest/gtest.h>

#include "engine/collation.h"
#include "engine/word_list.h"

using namespace zerkalon;

namespace {

// The procedure, as written down for the word list.
void ReferenceSort(std::vector<std::string>& v, int left, int right) {
    int l = left, i;
    do {
        i = l;
        int j = right, p = l + (right - l) / 2;
        do {
            while (CompareStrings(v[i], v[p]) < 0) ++i;
            while (CompareStrings(v[j], v[p]) > 0) --j;
            if (i <= j) {
                std::swap(v[i], v[j]);
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) ReferenceSort(v, l, j);
        l = i;
    } while (i < right);
}

}  // namespace

TEST(WorkingListResort, GivesTheProceduresOrderWithAndWithoutEqualLines) {
    std::mt19937 rng(5);
    const std::string letters = "abcABC";
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> lines(2 + rng() % 40);
        for (std::string& l : lines) {
            l.resize(1 + rng() % 3);
            // Some rounds only lower case (equal lines are then identical).
            for (char& c : l) c = letters[rng() % (round % 2 ? 6 : 3)];
        }
        WordList list;
        for (const std::string& l : lines) list.Add(l);
        list.SetSorted(true);
        std::vector<std::string> expected = lines;
        ReferenceSort(expected, 0, static_cast<int>(expected.size()) - 1);
        EXPECT_EQ(list.Lines(), expected) << "round " << round;
    }
}
