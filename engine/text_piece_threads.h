// Work on a whole text in pieces, one thread each (the look-alike commands
// over large texts). A piece ends between words and never between the CR and
// the LF of a line end, so each piece's words and line ends are its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <future>
#include <string_view>
#include <vector>

namespace zerkalon {

// Where a line starts: its number (from 1) and the offset of its first
// character.
struct LineStart {
    std::int64_t line = 1;
    std::size_t offset = 0;
};

// How many pieces to cut a text of `size` bytes into when the caller asked
// for `pieces` (0: one per core, none smaller than a megabyte).
unsigned PiecesFor(std::size_t size, unsigned pieces);

// The bounds of about equal pieces: 0, the cuts, text.size(); no piece is
// empty unless the text is.
std::vector<std::size_t> PieceBounds(std::string_view text, unsigned pieces);

// Where each piece's first line starts, from the line ends of the pieces
// before it (counted in parallel).
std::vector<LineStart> PieceLineStarts(std::string_view text, const std::vector<std::size_t>& bounds);

// Calls work(i) for every i below `count`: 0 on this thread, each other on
// a thread of its own. Returns when all are done; the first exception (in
// order of i) is passed on.
template <typename Work>
void OnThreads(std::size_t count, const Work& work) {
    std::vector<std::future<void>> others;
    std::exception_ptr error;
    try {
        others.reserve(count);
        for (std::size_t i = 1; i < count; ++i)
            others.push_back(std::async(std::launch::async, [&work, i] { work(i); }));
        if (count != 0) work(0);
    } catch (...) {
        error = std::current_exception();
    }
    for (std::future<void>& f : others) {
        try {
            f.get();
        } catch (...) {
            if (!error) error = std::current_exception();
        }
    }
    if (error) std::rethrow_exception(error);
}

// Counts lines forward through a text (CR LF, CR and LF each end a line),
// from a place known to start a line, so a text is read once however many
// places are asked for.
class LineCounter {
public:
    LineCounter(std::string_view text, std::size_t from, LineStart at)
        : text_(text), counted_(from), line_(at.line), lineStart_(at.offset) {}

    // The line of `offset` and the offset its line starts at. Asked in text
    // order, never inside a CR LF pair.
    LineStart At(std::size_t offset) {
        const char* t = text_.data();
        for (std::size_t k = counted_; k < offset; ++k) {
            if (t[k] == '\r') {
                if (k + 1 < offset && t[k + 1] == '\n') ++k;
            } else if (t[k] != '\n') {
                continue;
            }
            ++line_;
            lineStart_ = k + 1;
        }
        counted_ = offset;
        return {line_, lineStart_};
    }

private:
    std::string_view text_;
    std::size_t counted_;
    std::int64_t line_;
    std::size_t lineStart_;
};

}  // namespace zerkalon
