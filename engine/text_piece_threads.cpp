#include "engine/text_piece_threads.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "engine/word_breaks.h"

namespace zerkalon {
namespace {

// The first place at or after `at` where a text may be cut into pieces.
std::size_t CutAtOrAfter(std::string_view text, std::size_t at) {
    const std::size_t n = text.size();
    std::size_t p = std::min(at, n);
    while (p > 0 && p < n && !IsWordBreak(text[p - 1]) && !IsWordBreak(text[p])) ++p;
    if (p > 0 && p < n && text[p - 1] == '\r' && text[p] == '\n') ++p;
    return p;
}

// The line ends of a piece: how many, and where the line after the last
// one starts.
struct LineEnds {
    std::int64_t count = 0;
    std::optional<std::size_t> nextLine;
};

LineEnds LineEndsIn(std::string_view text, std::size_t from, std::size_t to) {
    LineEnds e;
    const char* t = text.data();
    // Counted without a branch per byte, so the compiler can count many
    // bytes at once: every CR and every LF, less the LFs of CR LF pairs (the
    // piece holds no half of a pair at either end).
    std::int64_t count = 0;
    for (std::size_t k = from; k < to; ++k) count += (t[k] == '\r') + (t[k] == '\n');
    for (std::size_t k = from + 1; k < to; ++k) count -= (t[k - 1] == '\r') & (t[k] == '\n');
    e.count = count;
    for (std::size_t k = to; k > from; --k) {
        if (t[k - 1] == '\r' || t[k - 1] == '\n') {
            e.nextLine = k;
            break;
        }
    }
    return e;
}

}  // namespace

unsigned PiecesFor(std::size_t size, unsigned pieces) {
    if (pieces != 0) return pieces;
    // On a small text the threads would cost more than they save.
    constexpr std::size_t kSmallestPiece = std::size_t{1} << 20;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::clamp<std::size_t>(size / kSmallestPiece, 1, cores));
}

std::vector<std::size_t> PieceBounds(std::string_view text, unsigned pieces) {
    std::vector<std::size_t> bounds{0};
    for (unsigned i = 1; i < pieces; ++i) {
        const std::size_t cut = CutAtOrAfter(text, text.size() / pieces * i + text.size() % pieces * i / pieces);
        if (cut > bounds.back() && cut < text.size()) bounds.push_back(cut);
    }
    bounds.push_back(text.size());
    return bounds;
}

std::vector<LineStart> PieceLineStarts(std::string_view text, const std::vector<std::size_t>& bounds) {
    const std::size_t count = bounds.size() - 1;
    std::vector<LineEnds> ends(count);
    OnThreads(count - 1, [&](std::size_t i) { ends[i] = LineEndsIn(text, bounds[i], bounds[i + 1]); });
    std::vector<LineStart> starts(count);
    for (std::size_t i = 1; i < count; ++i) {
        starts[i].line = starts[i - 1].line + ends[i - 1].count;
        starts[i].offset = ends[i - 1].nextLine.value_or(starts[i - 1].offset);
    }
    return starts;
}

}  // namespace zerkalon
