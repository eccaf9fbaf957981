// A text rewritten word by word in pieces, one thread each (restore and
// mirror over a whole text): each piece writes its new text over its own
// part of a copy of the old one while it fits, and the pieces are then
// closed up in text order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zerkalon {

// One piece of a text rewritten word by word (restore, mirror) while the
// other pieces are: the piece's new text is written over its own part of
// the new text (a copy of the old one) while it fits, the usual case
// (look-alikes of one character each keep a word's length; restore never
// lengthens one), and goes on in a string of its own once it outgrows the
// part.
class PieceRewrite {
public:
    void Start(std::string_view text, char* out, std::size_t from, std::size_t to) {
        text_ = text;
        out_ = out;
        from_ = copied_ = written_ = from;
        to_ = to;
    }
    // The word at [begin, end) of the text becomes `replacement`.
    void Replace(std::size_t begin, std::size_t end, std::string_view replacement) {
        Keep(begin);
        Append(replacement);
        copied_ = end;
        ++words_;
    }
    // Keeps the rest of the piece.
    void Finish() { Keep(to_); }

    // Writes the word's new form straight into the new text, where it
    // goes: form(at) writes it at `at` and gives its length, or npos when
    // the word stays. Only for a rewrite that never lengthens a word
    // (restore): that room is the word's own or lies before it, and a word
    // as large as the text needs no second buffer as large.
    template <typename Form>
    void RewriteInPlace(std::size_t begin, std::size_t end, Form&& form) {
        Keep(begin);
        char* at = out_ + written_;
        const std::size_t n = form(at);
        if (n == std::string_view::npos) {
            // The word stays. Keep passes over the new text's bytes from
            // written_ on only while they are still the old text's.
            if (written_ == copied_) std::memcpy(at, text_.data() + begin, end - begin);
            return;
        }
        written_ += n;
        copied_ = end;
        ++words_;
    }

    std::int64_t Words() const { return words_; }
    bool Spilled() const { return spilled_; }
    // The piece's new text once finished; where it is in place, it starts at
    // the piece's own start in the new text.
    std::size_t Length() const { return spilled_ ? spill_.size() : written_ - from_; }
    std::string_view SpilledText() const { return spill_; }

private:
    // The old text up to `until` goes on unchanged.
    void Keep(std::size_t until) {
        // Bytes at and after written_ are still the old text's while it
        // equals copied_ (written_ only grows), and until never passes to_.
        if (!spilled_ && written_ == copied_) {
            written_ = copied_ = until;
            return;
        }
        Append(text_.substr(copied_, until - copied_));
        copied_ = until;
    }
    void Append(std::string_view bytes) {
        if (!spilled_ && written_ + bytes.size() > to_) {
            spill_.assign(out_ + from_, written_ - from_);
            spilled_ = true;
        }
        if (spilled_) {
            spill_ += bytes;
        } else {
            std::memcpy(out_ + written_, bytes.data(), bytes.size());
            written_ += bytes.size();
        }
    }

    std::string_view text_;
    char* out_ = nullptr;
    std::size_t from_ = 0, to_ = 0;
    std::size_t copied_ = 0;   // the old text before this is in the new one
    std::size_t written_ = 0;  // out_ before this is final (in place)
    std::int64_t words_ = 0;
    bool spilled_ = false;
    std::string spill_;
};

// Closes the rewritten pieces up in text order into `text`, which holds
// each in-place piece at its piece's start (`bounds` as PieceBounds gave).
void JoinRewrittenPieces(std::string& text, const std::vector<std::size_t>& bounds,
                         const std::vector<PieceRewrite>& pieces);

}  // namespace zerkalon
