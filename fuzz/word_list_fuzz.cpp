// Assigning a text to word lists: the unsorted split against a literal
// reading of the line-end rules, and the sorted bulk build against adding the
// lines one by one.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/collation.h"
#include "engine/word_list.h"

using zerkalon::WordList;

namespace {

// Byte-at-a-time reading of the rules: CR LF, CR, LF end a line; NUL ends the text.
std::vector<std::string> ReferenceLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    const std::size_t n = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
    while (i < n) {
        std::string line;
        while (i < n && text[i] != '\r' && text[i] != '\n') line += text[i++];
        lines.push_back(line);
        if (i < n && text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
    }
    return lines;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> expected = ReferenceLines(text);

    WordList plain;
    plain.SetText(text);
    Check(plain.Lines() == expected);
    WordList again;
    again.SetText(plain.Text());
    Check(again.Lines() == expected);

    WordList bulk;
    bulk.SetSorted(true);
    bulk.SetText(text);
    WordList single;
    single.SetSorted(true);
    for (const std::string& line : expected) single.Add(line);
    Check(bulk.Lines() == single.Lines());
    for (int i = 1; i < bulk.Count(); ++i) Check(zerkalon::CompareStrings(bulk.Get(i - 1), bulk.Get(i)) < 0);

    // Switching Sorted on keeps every line.
    plain.SetSorted(true);
    Check(plain.Count() == static_cast<int>(expected.size()));
    for (int i = 1; i < plain.Count(); ++i) Check(zerkalon::CompareStrings(plain.Get(i - 1), plain.Get(i)) <= 0);
    return 0;
}
