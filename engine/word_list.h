// WordList: an ordered list of Windows-1251 text lines with a sorted mode.
//
// In sorted mode the lines stay in CompareStrings order (case ignored) and
// Add ignores a line equal to one already present, so the first one stays
// with its own letters (the "dupIgnore" policy). Switching Sorted on sorts the
// lines that are there but keeps repeats. Indexes count from 0.
//
// Errors: WordListError ("List index out of bounds (%d)", "Operation not
// allowed on sorted list"). Reading and writing files is not the list's job.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zerkalon {

class WordList {
public:
    using ChangeHandler = std::function<void(WordList&)>;

    WordList() = default;
    WordList(const WordList&) = default;
    WordList& operator=(const WordList&) = default;

    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& Get(int index) const;
    void Put(int index, std::string line);
    // Unsorted: appends and returns the old Count. Sorted: inserts at the
    // place Find gives, or returns the index of the equal line already there.
    int Add(std::string line);
    void Insert(int index, std::string line);
    void Delete(int index);
    void Clear();

    struct FindResult {
        bool found;
        int index;  // the equal line met, or the insertion point
    };
    // Binary search; meaningful on a list in order.
    FindResult Find(std::string_view line) const;

    bool Sorted() const { return sorted_; }
    // true on an unsorted list sorts first; false only clears the flag.
    void SetSorted(bool sorted);
    // Orders the lines (repeats kept); does nothing when flagged sorted or
    // with fewer than 2 lines.
    void Sort();

    // Every line followed by CR LF.
    std::string Text() const;
    // Replaces the content by the lines of the text: CR LF, CR and LF end a
    // line, a NUL byte ends the text. In sorted mode the result equals adding
    // the lines one by one (first of equal lines kept), built in O(n log n).
    void SetText(std::string_view text);
    // SetText for a text that is never built as a whole: `produce` calls its
    // argument once per line, in text order. The lines must stay valid until
    // SetLines returns.
    using LineSink = std::function<void(std::string_view)>;
    void SetLines(const std::function<void(const LineSink&)>& produce);

    // Called after every change; SetText and SetLines call it once.
    void SetOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }

    // Read access to all lines at once, for the search stages.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Bulk edits in place by the search stages (one-pass removal, rewriting
    // in unsorted mode). OnChange is not called; the caller keeps the order
    // of a sorted list.
    std::vector<std::string>& MutableLines() { return lines_; }

private:
    void Changed();
    void CheckIndex(int index, int limit) const;
    // Rearranges the lines in place so that line k is the old line order[k];
    // `order` is used up.
    void Permute(std::vector<std::uint32_t>& order);

    std::vector<std::string> lines_;
    bool sorted_ = false;
    ChangeHandler onChange_;
};

// Calls `fn` with every line of a text as WordList::SetText
// splits it (CR LF, CR, LF end a line; NUL ends the text).
template <typename Fn>
void ForEachTextLine(std::string_view text, Fn&& fn) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && *p != '\0') {
        const char* start = p;
        while (p != end && *p != '\0' && *p != '\r' && *p != '\n') ++p;
        fn(std::string_view(start, static_cast<std::size_t>(p - start)));
        if (p != end && *p == '\r') ++p;
        if (p != end && *p == '\n') ++p;
    }
}

}  // namespace zerkalon
