#include "engine/look_alikes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <new>

#include "engine/cp1251_case.h"
#include "engine/text_piece_threads.h"
#include "engine/word_breaks.h"

namespace zerkalon {
namespace {

// Calls fn(begin, end) for every word of text[from, to), in order; `from`
// and `to` lie between words.
template <typename Fn>
void ForEachWord(std::string_view text, std::size_t from, std::size_t to, Fn&& fn) {
    const char* t = text.data();
    std::size_t i = from;
    for (;;) {
        while (i < to && IsWordBreak(t[i])) ++i;
        if (i == to) return;
        const std::size_t begin = i;
        while (i < to && !IsWordBreak(t[i])) ++i;
        fn(begin, i);
    }
}

template <typename Fn>
void ForEachWord(std::string_view text, Fn&& fn) {
    ForEachWord(text, 0, text.size(), fn);
}

// What mirror needs to know of a letter, decided once per byte: whether the
// letter filter accepts it, and whether the substitution maps it to exactly
// one character (no rule, or a rule whose value is one character long), so
// that words made only of such letters skip the general substitution.
enum class MirrorLetter : std::uint8_t { Reject, Broken, OneToOne, Expands };

}  // namespace

bool IsCyrillicLetter(char c) { return static_cast<unsigned char>(c) >= 0x80 && IsLetterByte(c); }

namespace {

// The words of text[from, to) mirror rewrites, handed to `rewrite` (a
// template, so that the whole-text commands pay no indirect call per word).
template <typename Rewrite>
std::optional<SearchFailure> MirrorWords(std::string_view text, std::size_t from, std::size_t to,
                                         const std::vector<RuleRow>& rules, const WordSet& dictionary,
                                         const MirrorOptions& options, Rewrite&& rewrite) {
    const LetterFilter filter(rules, options.latinAlsoAllowed);
    Substitution substitution(rules);

    std::array<MirrorLetter, 256> kind{};
    std::array<char, 256> oneToOne{};
    std::array<bool, 256> changes{};  // OneToOne letters that become another byte
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const LetterFilter::Verdict v = filter.Of(c);
        if (v != LetterFilter::Verdict::Accept) {
            kind[b] = v == LetterFilter::Verdict::BrokenRule ? MirrorLetter::Broken : MirrorLetter::Reject;
            continue;
        }
        // The substitution applies the first rule whose key is this one letter.
        const auto rule = std::find_if(rules.begin(), rules.end(),
                                       [c](const RuleRow& r) { return r.key.size() == 1 && r.key[0] == c; });
        if (rule == rules.end()) {
            kind[b] = MirrorLetter::OneToOne;
            oneToOne[b] = c;
        } else if (rule->value.size() == 1) {
            kind[b] = MirrorLetter::OneToOne;
            oneToOne[b] = rule->value[0];
        } else {
            kind[b] = MirrorLetter::Expands;
        }
        changes[b] = kind[b] == MirrorLetter::OneToOne && oneToOne[b] != c;
    }

    const std::int64_t minLength = options.minWordLength;
    std::string converted;
    SearchFailure failure;
    bool failed = false;
    ForEachWord(text, from, to, [&](std::size_t begin, std::size_t end) {
        if (failed || static_cast<std::int64_t>(end - begin) < minLength) return;
        const std::string_view word = text.substr(begin, end - begin);
        bool simple = word.size() <= kMaxConvertedWordLength;
        bool changed = false;
        for (char c : word) {
            const unsigned char b = static_cast<unsigned char>(c);
            const MirrorLetter k = kind[b];
            if (k == MirrorLetter::OneToOne) {
                changed |= changes[b];
                continue;
            }
            if (k == MirrorLetter::Expands) {
                simple = false;
                continue;
            }
            if (k == MirrorLetter::Broken) {
                const int r = filter.BrokenRuleOf(c);
                const RuleRow& row = rules[static_cast<std::size_t>(r)];
                failure = SearchFailure{SearchFailure::Cause::EmptyKey, r, row.key, row.value};
                failed = true;
            }
            return;  // the filter stops at the first letter it does not accept
        }
        if (simple) {
            if (!changed) return;
            converted.resize(word.size());
            for (std::size_t k = 0; k < word.size(); ++k) converted[k] = oneToOne[static_cast<unsigned char>(word[k])];
        } else {
            if (!substitution.Convert(word, converted, failure)) {
                failed = true;
                return;
            }
            if (converted == word) return;
        }
        if (options.knownOnly && !dictionary.Holds(converted)) return;
        rewrite(begin, end, std::string_view(converted));
    });
    if (failed) return failure;
    return std::nullopt;
}

}  // namespace

std::optional<SearchFailure> ForEachMirroredWord(std::string_view text, const std::vector<RuleRow>& rules,
                                                 const WordSet& dictionary, const MirrorOptions& options,
                                                 const WordRewrite& rewrite) {
    return MirrorWords(text, 0, text.size(), rules, dictionary, options, rewrite);
}

Restorer::Restorer(const std::vector<RuleRow>& rules) {
    for (int b = 0; b < 256; ++b) {
        if (IsCyrillicLetter(static_cast<char>(b))) kind_[b] = Kind::Cyrillic;
    }
    for (const RuleRow& r : rules) {
        if (r.key.size() != 1 || r.value.empty()) continue;
        if (std::any_of(r.value.begin(), r.value.end(), IsCyrillicLetter)) continue;
        std::vector<Piece>& pieces = byFirst_[static_cast<unsigned char>(r.value[0])];
        // Of rules sharing a value, the first in table order wins.
        if (std::any_of(pieces.begin(), pieces.end(), [&r](const Piece& p) { return p.value == r.value; })) continue;
        pieces.push_back({r.value, r.key[0]});
    }
    for (int b = 0; b < 256; ++b) {
        std::vector<Piece>& pieces = byFirst_[b];
        if (pieces.empty()) continue;
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Piece& a, const Piece& b) { return a.value.size() > b.value.size(); });
        if (pieces.size() == 1 && pieces[0].value.size() == 1) {
            kind_[b] = Kind::OnePiece;
            key_[b] = pieces[0].key;
            changes_[b] = pieces[0].key != static_cast<char>(b);
        } else {
            kind_[b] = Kind::Pieces;
        }
    }
}

std::size_t Restorer::RestoreInto(std::string_view word, const WordSet& dictionary, char* out) const {
    constexpr std::size_t kUnchanged = std::string_view::npos;
    const char* p = word.data();
    const char* const end = p + word.size();
    char* o = out;
    bool piece = false, cyrillic = false, changed = false;
    while (p != end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (kind_[c]) {
            case Kind::Cyrillic:
                cyrillic = true;
                *o++ = *p++;
                break;
            case Kind::OnePiece:
                piece = true;
                changed |= changes_[c];
                *o++ = key_[c];
                ++p;
                break;
            case Kind::Pieces: {
                const std::string_view rest(p, static_cast<std::size_t>(end - p));
                const auto match = std::find_if(byFirst_[c].begin(), byFirst_[c].end(),
                                                [rest](const Piece& q) { return rest.starts_with(q.value); });
                // The byte starts a piece, so it is no Cyrillic letter either.
                if (match == byFirst_[c].end()) return kUnchanged;
                piece = true;
                // A piece leaves the word as it was only when it is its own key.
                changed |= match->value.size() != 1 || match->key != match->value[0];
                *o++ = match->key;
                p += match->value.size();
                break;
            }
            case Kind::Other:
                return kUnchanged;
        }
    }
    if (!piece || !changed) return kUnchanged;
    if (!cyrillic && !dictionary.Holds(word)) return kUnchanged;
    return static_cast<std::size_t>(o - out);
}

bool Restorer::Restore(std::string_view word, const WordSet& dictionary, std::string& out) const {
    out.resize(word.size());
    const std::size_t n = RestoreInto(word, dictionary, out.data());
    if (n == std::string_view::npos) return false;
    out.resize(n);
    return true;
}

namespace {

// The words of text[from, to) restore rewrites, handed to `rewrite`.
template <typename Rewrite>
void RestoreWords(std::string_view text, std::size_t from, std::size_t to, const Restorer& restorer,
                  const WordSet& dictionary, Rewrite&& rewrite) {
    std::string restored;
    ForEachWord(text, from, to, [&](std::size_t begin, std::size_t end) {
        const std::size_t length = end - begin;
        if (restored.size() < length) restored.resize(std::max(length, 2 * restored.size()));
        const std::size_t n = restorer.RestoreInto(text.substr(begin, length), dictionary, restored.data());
        if (n != std::string_view::npos) rewrite(begin, end, std::string_view(restored.data(), n));
    });
}

// The words of text[from, to) restore would change with their lines and
// columns, handed to `found`; text[from] lies on the line `at`. Lines are
// counted on from the last word found, so the text is read once.
template <typename Found>
void LookAlikes(std::string_view text, std::size_t from, std::size_t to, LineStart at, const Restorer& restorer,
                const WordSet& dictionary, Found&& found) {
    LookAlike a;
    a.line = at.line;
    std::size_t counted = from;         // line ends before this are in a.line
    std::size_t lineStart = at.offset;  // offset of the current line's first character
    RestoreWords(text, from, to, restorer, dictionary,
                 [&](std::size_t begin, std::size_t end, std::string_view restored) {
                     // Words never hold a line end, so a CR LF pair lies wholly before
                     // `begin` or wholly after the word.
                     const char* t = text.data();
                     for (std::size_t k = counted; k < begin; ++k) {
                         if (t[k] == '\r') {
                             if (k + 1 < begin && t[k + 1] == '\n') ++k;
                         } else if (t[k] != '\n') {
                             continue;
                         }
                         ++a.line;
                         lineStart = k + 1;
                     }
                     counted = end;
                     a.offset = begin;
                     a.length = end - begin;
                     a.column = static_cast<std::int64_t>(begin - lineStart) + 1;
                     a.restored = restored;
                     found(a);
                 });
}

// Room for the listing of `bytes` of text: one and a half times it (about
// what a text of look-alikes lists), reserved without being written, so it
// costs only the pages the listing fills and is not copied to grow.
void ReserveListing(std::string& out, std::size_t bytes) {
    try {
        out.reserve(bytes + bytes / 2);
    } catch (const std::bad_alloc&) {
        // Too much to ask at once: the listing grows as it goes.
    }
}

// Appends the listing of text[from, to) to `out`. Entries are put together
// in a small block and appended a block at a time.
void AppendListing(std::string& out, std::string_view text, std::size_t from, std::size_t to, LineStart at,
                   const Restorer& restorer, const WordSet& dictionary, std::string_view lineEnd) {
    constexpr std::size_t kBlock = 1 << 16;
    char block[kBlock];
    std::size_t used = 0;
    LookAlikes(text, from, to, at, restorer, dictionary, [&](const LookAlike& a) {
        const std::size_t most = 2 * 20 + 3 + a.length + a.restored.size() + lineEnd.size();
        if (used + most > kBlock) {
            out.append(block, used);
            used = 0;
        }
        if (most > kBlock) {  // a word too long for the block
            out += std::to_string(a.line);
            out += ':';
            out += std::to_string(a.column);
            out += '\t';
            out += text.substr(a.offset, a.length);
            out += '\t';
            out += a.restored;
            out += lineEnd;
            return;
        }
        char* p = block + used;
        p = std::to_chars(p, p + 20, a.line).ptr;
        *p++ = ':';
        p = std::to_chars(p, p + 20, a.column).ptr;
        *p++ = '\t';
        std::memcpy(p, text.data() + a.offset, a.length);
        p += a.length;
        *p++ = '\t';
        std::memcpy(p, a.restored.data(), a.restored.size());
        p += a.restored.size();
        std::memcpy(p, lineEnd.data(), lineEnd.size());
        p += lineEnd.size();
        used = static_cast<std::size_t>(p - block);
    });
    out.append(block, used);
}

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

// Closes the rewritten pieces up in text order into r.text, which holds
// each in-place piece at its piece's start.
void CloseUp(RewriteResult& r, const std::vector<std::size_t>& bounds, const std::vector<PieceRewrite>& pieces) {
    for (const PieceRewrite& piece : pieces) r.rewrittenWords += piece.Words();
    if (std::none_of(pieces.begin(), pieces.end(), [](const PieceRewrite& p) { return p.Spilled(); })) {
        std::size_t end = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (end != bounds[i]) std::memmove(r.text.data() + end, r.text.data() + bounds[i], pieces[i].Length());
            end += pieces[i].Length();
        }
        r.text.resize(end);
        return;
    }
    std::size_t total = 0;
    for (const PieceRewrite& piece : pieces) total += piece.Length();
    std::string joined;
    joined.reserve(total);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        joined.append(pieces[i].Spilled() ? pieces[i].SpilledText()
                                          : std::string_view(r.text.data() + bounds[i], pieces[i].Length()));
    }
    r.text = std::move(joined);
}

}  // namespace

void ForEachRestoredWord(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                         const WordRewrite& rewrite) {
    RestoreWords(text, 0, text.size(), Restorer(rules), dictionary, rewrite);
}

RewriteResult RestoreText(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                          unsigned pieces) {
    const Restorer restorer(rules);
    const std::vector<std::size_t> bounds = PieceBounds(text, PiecesFor(text.size(), pieces));
    RewriteResult r;
    r.text.assign(text);
    // Restore never lengthens a word, so every piece is rewritten in its own
    // part of the new text.
    std::vector<PieceRewrite> rewrites(bounds.size() - 1);
    OnThreads(rewrites.size(), [&](std::size_t i) {
        PieceRewrite& piece = rewrites[i];
        piece.Start(text, r.text.data(), bounds[i], bounds[i + 1]);
        RestoreWords(text, bounds[i], bounds[i + 1], restorer, dictionary,
                     [&piece](std::size_t begin, std::size_t end, std::string_view replacement) {
                         piece.Replace(begin, end, replacement);
                     });
        piece.Finish();
    });
    CloseUp(r, bounds, rewrites);
    return r;
}

void ForEachLookAlike(std::string_view text, const Restorer& restorer, const WordSet& dictionary,
                      const std::function<void(const LookAlike&)>& found) {
    LookAlikes(text, 0, text.size(), LineStart{}, restorer, dictionary, found);
}

std::string DetectListing(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                          std::string_view lineEnd, unsigned pieces) {
    const Restorer restorer(rules);
    const std::vector<std::size_t> bounds = PieceBounds(text, PiecesFor(text.size(), pieces));
    const std::size_t count = bounds.size() - 1;
    // Where each piece's first line starts.
    const std::vector<LineStart> starts = PieceLineStarts(text, bounds);
    // Each piece is listed on its own; the first piece's listing has room
    // for the whole and the others are appended to it in text order.
    std::vector<std::string> listings(count);
    OnThreads(count, [&](std::size_t i) {
        ReserveListing(listings[i], i == 0 ? text.size() : bounds[i + 1] - bounds[i]);
        AppendListing(listings[i], text, bounds[i], bounds[i + 1], starts[i], restorer, dictionary, lineEnd);
    });
    std::string out = std::move(listings[0]);
    for (std::size_t i = 1; i < count; ++i) {
        out += listings[i];
        std::string().swap(listings[i]);
    }
    // A text with few look-alikes gives back the room it did not use.
    if (out.capacity() > 2 * out.size() + 4096) out.shrink_to_fit();
    return out;
}

RewriteResult MirrorText(std::string_view text, const std::vector<RuleRow>& rules, const WordSet& dictionary,
                         const MirrorOptions& options, unsigned pieces) {
    const std::vector<std::size_t> bounds = PieceBounds(text, PiecesFor(text.size(), pieces));
    const std::size_t count = bounds.size() - 1;
    RewriteResult r;
    r.text.assign(text);
    std::vector<PieceRewrite> rewrites(count);
    std::vector<std::optional<SearchFailure>> failures(count);
    OnThreads(count, [&](std::size_t i) {
        PieceRewrite& piece = rewrites[i];
        piece.Start(text, r.text.data(), bounds[i], bounds[i + 1]);
        failures[i] = MirrorWords(text, bounds[i], bounds[i + 1], rules, dictionary, options,
                                  [&piece](std::size_t begin, std::size_t end, std::string_view replacement) {
                                      piece.Replace(begin, end, replacement);
                                  });
        piece.Finish();
    });
    // The first failure in text order is the one mirroring in one piece meets.
    for (std::optional<SearchFailure>& failure : failures) {
        if (failure) {
            RewriteResult failed;
            failed.failure = std::move(failure);
            return failed;
        }
    }
    CloseUp(r, bounds, rewrites);
    return r;
}

}  // namespace zerkalon
