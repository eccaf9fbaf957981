#include "search_run.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <climits>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "cp1251_case.h"
#include "errors.h"
#include "search_texts.h"
#include "word_list.h"

namespace zerkalon {
namespace {

using std::int64_t;

// The 19 delimiters of the splitting.
constexpr std::array<bool, 256> MakeDelimiters() {
    std::array<bool, 256> d{};
    for (unsigned char c : std::string_view(" \t.,!?:;\"()[]{}*\\/-")) d[c] = true;
    return d;
}
constexpr std::array<bool, 256> kDelimiter = MakeDelimiters();
inline bool IsDelimiter(char c) { return kDelimiter[static_cast<unsigned char>(c)]; }

// Substitution rules that never end, raised inside the substitution stage
// and turned into our own message on the error path.
class RuleExpansionError : public Error {
public:
    RuleExpansionError(std::string message) : Error(std::move(message)) {}
};

// Publication 1: the working text with the delimiters of its first
// `splitEnd` bytes turned into CR LF, built only on request.
class SplitPublication final : public Publication {
public:
    SplitPublication(const std::string& text, std::size_t splitEnd, int64_t delimiters)
        : text_(text), splitEnd_(splitEnd), delimiters_(delimiters) {}

    int Number() const override { return 1; }
    const WordList* List() const override { return nullptr; }

    std::string Build() const override {
        std::string out;
        out.reserve(text_.size() + static_cast<std::size_t>(delimiters_));
        for (std::size_t k = 0; k < splitEnd_; ++k) {
            const char c = text_[k];
            if (IsDelimiter(c))
                out += "\r\n";
            else
                out += c;
        }
        out.append(text_, splitEnd_, std::string::npos);
        return out;
    }

    // A delimiter becomes a CR LF pair of its own and makes or breaks no
    // other pair, so the counts follow from the original text.
    TextCounts Counts() const override {
        TextCounts c;
        c.chars = static_cast<int64_t>(text_.size()) + delimiters_;
        if (c.chars == 0) return c;
        const TextCounts original = CountText(text_);
        const bool originalEndsInPair = text_.size() >= 2 && text_.compare(text_.size() - 2, 2, "\r\n") == 0;
        const int64_t originalPairs = original.lines - 1 + (originalEndsInPair ? 1 : 0);
        const bool endsInPair = originalEndsInPair || (splitEnd_ == text_.size() && IsDelimiter(text_.back()));
        c.lines = originalPairs + delimiters_ + 1 - (endsInPair ? 1 : 0);
        return c;
    }

private:
    const std::string& text_;
    std::size_t splitEnd_;
    int64_t delimiters_;
};

// Publications 2-6: the working list's text.
class ListPublication final : public Publication {
public:
    ListPublication(int number, const WordList& list) : number_(number), list_(list) {}

    int Number() const override { return number_; }
    const WordList* List() const override { return &list_; }
    std::string Build() const override { return list_.Text(); }

    TextCounts Counts() const override {
        TextCounts c;
        int64_t pairs = 0;
        for (const std::string& line : list_.Lines()) {
            c.chars += static_cast<int64_t>(line.size()) + 2;
            ++pairs;  // the CR LF after the line
            // Rule values could in principle bring a CR LF into a word.
            if (std::memchr(line.data(), '\r', line.size())) {
                for (std::size_t k = 0; k + 1 < line.size(); ++k) pairs += line[k] == '\r' && line[k + 1] == '\n';
            }
        }
        c.lines = pairs;  // a non-empty list's text ends in CR LF
        return c;
    }

private:
    int number_;
    const WordList& list_;
};

// Byte classes for walking the split text without building it.
enum : std::uint8_t { kOrdinary, kDelim, kCR, kLF, kNul };
constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> c{};
    for (int b = 0; b < 256; ++b)
        c[static_cast<std::size_t>(b)] = kDelimiter[static_cast<std::size_t>(b)] ? kDelim : kOrdinary;
    c['\r'] = kCR;
    c['\n'] = kLF;
    c[0] = kNul;
    return c;
}
constexpr std::array<std::uint8_t, 256> kClass = MakeClasses();

// Cuts the fully split text into lines as the list's text splitting would
// see them, fed the position and class of every byte that is not ordinary:
// CR LF, CR, LF and every delimiter (a CR LF of its own) end a line; NUL ends
// the text; a line end at the very end adds no empty line.
class SplitLineCutter {
public:
    explicit SplitLineCutter(std::string_view text) : t_(text) {}

    template <typename Fn>
    void Boundary(std::size_t k, std::uint8_t cls, Fn&& fn) {
        if (ended_) return;
        if (cls == kLF && afterCR_) {  // the LF of a CR LF
            afterCR_ = false;
            lineStart_ = k + 1;
            return;
        }
        afterCR_ = cls == kCR;
        if (cls == kNul) {
            if (k > lineStart_) fn(t_.substr(lineStart_, k - lineStart_));
            ended_ = true;
            return;
        }
        fn(t_.substr(lineStart_, k - lineStart_));
        lineStart_ = k + 1;
    }
    void Ordinary() { afterCR_ = false; }

    template <typename Fn>
    void Finish(Fn&& fn) {
        if (!ended_ && lineStart_ < t_.size()) fn(t_.substr(lineStart_));
        ended_ = true;
    }

private:
    std::string_view t_;
    std::size_t lineStart_ = 0;
    bool afterCR_ = false;  // an LF right here belongs to that CR
    bool ended_ = false;
};

// The distinct lines (byte for byte) of a text, each at its first
// occurrence, in text order. Feeding these instead of all lines to a sorted
// build gives the same list, since the first of each case-insensitive class
// in the text is the first of its class among them; and it keeps the
// costlier case-folding work to the vocabulary, not every word of the text.
//
// Built for texts of millions of words: the kept lines sit in one arena,
// each behind its 4-byte length, in first-occurrence order; a slot holds a
// hash tag and the line's arena offset, so a probe touches the slot and the
// arena only. Lines are looked up a few behind the one being offered, with
// their slots fetched ahead, so that memory latency overlaps.
class DistinctLines {
public:
    // Lines offered later lie in one buffer that ends at `end`; words are
    // read 8 bytes at a time where the buffer allows it.
    void SetSourceEnd(const char* end) { sourceEnd_ = end; }

    void Offer(std::string_view line) {
        const std::uint64_t h = Hash(line.data(), line.size(), sourceEnd_);
        __builtin_prefetch(&slots_[static_cast<std::size_t>(h) & mask_]);
        pending_[head_++ % kAhead] = {line, h};
        if (head_ - tail_ > kAhead / 2) {
            // Half-way: its slot has arrived; fetch the line it points to.
            const Pending& mid = pending_[(head_ - kAhead / 2 - 1) % kAhead];
            const std::uint64_t slot = slots_[static_cast<std::size_t>(mid.hash) & mask_];
            if (slot != 0) __builtin_prefetch(arena_.data() + (slot & kOffsetMask));
        }
        if (head_ - tail_ == kAhead) Lookup(pending_[tail_++ % kAhead]);
    }

    // Offers the lines still waiting; call before reading the result.
    void Flush() {
        while (tail_ != head_) Lookup(pending_[tail_++ % kAhead]);
    }

    // The lines in first-occurrence order, as strings; leaves this set empty.
    // The hash table goes first and the arena as soon as it is copied, so
    // no more than the arena and the result are alive at once.
    std::vector<std::string> TakeLines() {
        std::vector<std::uint64_t>().swap(slots_);
        std::vector<std::string> lines;
        lines.reserve(count_);
        for (std::size_t off = 1; off < used_;) {
            const std::uint32_t len = LengthAt(off);
            lines.emplace_back(arena_.data() + off + 4, len);
            off += 4 + len;
        }
        *this = DistinctLines();
        return lines;
    }

private:
    static constexpr std::size_t kAhead = 16;
    static constexpr int kOffsetBits = 40;
    static constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
    static constexpr std::size_t kPad = 8;  // zero bytes kept after the arena's last line

    struct Pending {
        std::string_view line;
        std::uint64_t hash;
    };

    void Lookup(const Pending& p) {
        const std::uint64_t tag = p.hash >> kOffsetBits;
        std::size_t s = static_cast<std::size_t>(p.hash) & mask_;
        for (std::uint64_t slot; (slot = slots_[s]) != 0; s = (s + 1) & mask_) {
            if ((slot >> kOffsetBits) != tag) continue;
            const std::size_t off = static_cast<std::size_t>(slot & kOffsetMask);
            if (LengthAt(off) == p.line.size() && Same(arena_.data() + off + 4, p.line.data(), p.line.size())) return;
        }
        if (p.line.size() > UINT32_MAX) throw std::length_error("line too long");
        slots_[s] = (tag << kOffsetBits) | used_;
        const std::uint32_t len = static_cast<std::uint32_t>(p.line.size());
        arena_.resize(used_ + 4 + len + kPad);
        std::memcpy(arena_.data() + used_, &len, 4);
        std::memcpy(arena_.data() + used_ + 4, p.line.data(), len);
        std::memset(arena_.data() + used_ + 4 + len, 0, kPad);
        used_ += 4 + len;
        if (++count_ * 2 > mask_) Grow();
    }

    std::uint32_t LengthAt(std::size_t off) const {
        std::uint32_t len;
        std::memcpy(&len, arena_.data() + off, 4);
        return len;
    }

    static constexpr bool kLittle = std::endian::native == std::endian::little;

    static std::uint64_t Load(const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    // The n (< 8) bytes at p as a little-endian number; reads 8 bytes when
    // they lie before `end`.
    static std::uint64_t Tail(const char* p, std::size_t n, const char* end) {
        if (kLittle && end - p >= 8) return Load(p) & ((std::uint64_t{1} << (8 * n)) - 1);
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < n; ++k) v |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
        return v;
    }

    // The arena line `a` (followed by at least 8 readable bytes) against `b`.
    bool Same(const char* a, const char* b, std::size_t n) const {
        for (; n >= 8; a += 8, b += 8, n -= 8) {
            if (Load(a) != Load(b)) return false;
        }
        return n == 0 || Tail(a, n, a + kPad) == Tail(b, n, sourceEnd_);
    }

    static std::uint64_t Hash(const char* p, std::size_t n, const char* end) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t v;
            if constexpr (kLittle) {
                v = Load(p);
            } else {
                v = Tail(p, 4, p) | (Tail(p + 4, 4, p) << 32);
            }
            h = (h ^ v) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        if (n) h = (h ^ Tail(p, n, end)) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 29;
        h *= 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 32);
    }

    void Grow() {
        mask_ = mask_ * 2 + 1;
        std::vector<std::uint64_t>(mask_ + 1, 0).swap(slots_);
        for (std::size_t off = 1; off < used_;) {
            const std::uint32_t len = LengthAt(off);
            const char* line = arena_.data() + off + 4;
            const std::uint64_t h = Hash(line, len, line + len + kPad);
            std::size_t s = static_cast<std::size_t>(h) & mask_;
            while (slots_[s] != 0) s = (s + 1) & mask_;
            slots_[s] = ((h >> kOffsetBits) << kOffsetBits) | off;
            off += 4 + len;
        }
    }

    std::size_t mask_ = 4095;
    std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(4096, 0);  // 0 = empty, else tag:offset
    std::size_t count_ = 0;
    std::vector<char> arena_ = std::vector<char>(1 + kPad, 0);  // offset 0 marks an empty slot
    std::size_t used_ = 1;
    const char* sourceEnd_ = nullptr;
    Pending pending_[kAhead];
    std::size_t head_ = 0, tail_ = 0;
};

// One-pass removal from a list while reporting as if the words were deleted
// one by one: the word being decided is at current index Index(), the list
// has Count() words, and Drop()/Keep() decide it.
class Compactor {
public:
    explicit Compactor(std::vector<std::string>& lines) : v_(lines), n_(lines.size()) {}
    ~Compactor() { Finish(); }

    bool Done() const { return k_ >= n_; }
    const std::string& Word() const { return v_[k_]; }
    // Index of the current word in the list as it stands (before deciding).
    int64_t Index() const { return static_cast<int64_t>(w_); }
    // Words in the list as it stands.
    int64_t Count() const { return static_cast<int64_t>(w_ + (n_ - k_)); }
    void Keep() {
        if (w_ != k_) v_[w_] = std::move(v_[k_]);
        ++w_;
        ++k_;
    }
    void Drop() { ++k_; }
    // Index of the last decided word after the decision: the stepped-back
    // index after a removal (-1 for the first word).
    int64_t LastIndex() const { return static_cast<int64_t>(w_) - 1; }
    // Leaves the undecided words in place after the kept ones.
    void Finish() {
        if (finished_) return;
        finished_ = true;
        for (; k_ < n_; ++k_, ++w_) {
            if (w_ != k_) v_[w_] = std::move(v_[k_]);
        }
        v_.resize(w_);
    }

private:
    std::vector<std::string>& v_;
    std::size_t n_;
    std::size_t w_ = 0, k_ = 0;
    bool finished_ = false;
};

// The in-order rule search of the letter filter, decided once per byte.
enum class LetterVerdict : std::uint8_t { Reject, Accept, RangeError };

std::array<LetterVerdict, 256> MakeFilterTable(const std::vector<RuleRow>& rules, bool latAlso) {
    std::array<LetterVerdict, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        LetterVerdict v = LetterVerdict::Reject;
        for (const RuleRow& r : rules) {
            if (r.key.empty()) {
                v = LetterVerdict::RangeError;
                break;
            }
            if (r.key[0] == c) {
                v = LetterVerdict::Accept;
                break;
            }
            if (latAlso) {
                if (r.value.empty()) {
                    v = LetterVerdict::RangeError;
                    break;
                }
                if (r.value[0] == c) {
                    v = LetterVerdict::Accept;
                    break;
                }
            }
        }
        table[static_cast<std::size_t>(b)] = v;
    }
    return table;
}

std::string RuleLine(std::string_view key, std::string_view value) {
    std::string s(key);
    s += '=';
    s += value;
    return s;
}

// Latin substitution of one word, letter by letter: a letter with a rule is
// replaced by the rule's value and the scan goes on at the value's second
// character (so later characters of a value are looked up as keys); an
// empty value removes its letter and passes over the one after it.
//
// The text still to scan is kept as a stack of frames (the rest of the word
// under the rests of the values being expanded), so a word costs time in
// proportion to its result. Each frame knows which rules' expansions it
// belongs to: a rule met again inside its own expansion would repeat that
// expansion forever, which is reported instead of followed.
class Substituter {
public:
    explicit Substituter(const std::vector<RuleRow>& rules) : rules_(rules) {
        first_.fill(-1);
        for (std::size_t r = rules.size(); r-- > 0;) {
            if (rules[r].key.size() == 1) first_[static_cast<unsigned char>(rules[r].key[0])] = static_cast<int>(r);
        }
    }

    void Convert(const std::string& word, std::string& out) {
        out.clear();
        frames_.clear();
        frames_.push_back({word.data(), word.data() + word.size(), {}});
        int rootRule = -1;
        const char* c;
        Keys within;
        while (Next(c, within)) {
            const unsigned char b = static_cast<unsigned char>(*c);
            const int r = first_[b];
            if (r < 0) {
                out += *c;
                continue;
            }
            if (within.None()) rootRule = r;
            const std::string& value = rules_[static_cast<std::size_t>(r)].value;
            if (value.empty()) {
                Keys ignored;
                if (Next(c, ignored)) out += *c;
                continue;
            }
            out += value[0];
            if (value.size() >= 2) {
                if (within.Has(b)) {
                    throw RuleExpansionError(LoopingRuleMessage(rules_[static_cast<std::size_t>(r)].key, value));
                }
                Keys inner = within;
                inner.Set(b);
                frames_.push_back({value.data() + 1, value.data() + value.size(), inner});
            }
            if (out.size() > kMaxConvertedWordLength) {
                const RuleRow& root = rules_[static_cast<std::size_t>(rootRule)];
                throw RuleExpansionError(TooLongWordMessage(root.key, root.value));
            }
        }
    }

private:
    struct Keys {
        std::array<std::uint64_t, 4> bits{};
        bool Has(unsigned char b) const { return (bits[b >> 6] >> (b & 63)) & 1u; }
        void Set(unsigned char b) { bits[b >> 6] |= std::uint64_t{1} << (b & 63); }
        bool None() const { return (bits[0] | bits[1] | bits[2] | bits[3]) == 0; }
    };
    struct Frame {
        const char* p;
        const char* end;
        Keys within;  // keys of the rules whose expansion this text is part of
    };

    bool Next(const char*& c, Keys& within) {
        while (!frames_.empty() && frames_.back().p == frames_.back().end) frames_.pop_back();
        if (frames_.empty()) return false;
        Frame& f = frames_.back();
        c = f.p++;
        within = f.within;
        return true;
    }

    const std::vector<RuleRow>& rules_;
    std::array<int, 256> first_;
    std::vector<Frame> frames_;
};

class Run {
public:
    explicit Run(SearchHost& host) : h_(host) { list_.SetSorted(true); }

    RunOutcome Execute() {
        opt_ = h_.Options();
        SetUp();
        Split();
        Publish(SplitPublication(text_, splitEnd_, delimiters_));
        // Nothing reads the text after its split form is out; the lines of
        // the split are in distinct_.
        std::string().swap(text_);
        if (Go()) {
            SortAndDeduplicate();
            RemoveShort();
        }
        Publish(ListPublication(2, list_));
        if (Go()) {
            list_.SetSorted(false);
            if (opt_.UpperCase) Capitalise();
        }
        list_.SetSorted(true);
        Publish(ListPublication(3, list_));
        if (Go()) Filter();
        Publish(ListPublication(4, list_));
        if (Go()) {
            list_.SetSorted(false);
            Substitute();
        }
        list_.SetSorted(true);
        Publish(ListPublication(5, list_));
        const int64_t countBefore = list_.Count();
        if (opt_.UniqOnly) {
            h_.StepStageBar();
            if (Go()) ExcludeDictionaryWords();
        }
        Publish(ListPublication(6, list_));
        if (!Go()) return RunOutcome::Aborted;
        Complete(countBefore);
        return RunOutcome::Completed;
    }

private:
    void Line(ProcLine line, std::string_view fixed) { h_.SetLine(line, LineText::Fixed(fixed)); }

    // Reads Proceed while the run still goes on. A stop first noticed
    // between stages (during a publication) gets the abort report too, so
    // the window never keeps asking to wait after the run has stopped.
    bool Go() {
        if (stopped_) return false;
        if (h_.Proceed()) return true;
        AbortReport();
        return false;
    }
    // Read after an item report; true when the stage must end.
    bool StopRequested() {
        if (h_.Proceed()) return false;
        AbortReport();
        return true;
    }
    void AbortReport() {
        stopped_ = true;
        Line(ProcLine::Operation, texts::kAbortTitle);
        Line(ProcLine::Detail, {});
        Line(ProcLine::Counter, {});
        Line(ProcLine::Message, {});
    }

    void Publish(const Publication& p) {
        h_.WriteResults(p);
        h_.SetStatusLine(CountsText(p.Counts()));
        h_.ProcessMessages();
    }

    void SetItemMax(int64_t max) {
        itemMax_ = max;
        h_.SetItemBarMax(max);
    }

    // Stage 0.
    void SetUp() {
        text_ = h_.ResultsText();
        if (opt_.LowerCase) LowerCaseInPlace(text_);
        h_.SetStageBarMax(4 + (opt_.UpperCase ? 1 : 0) + (opt_.UniqOnly ? 1 : 0));
        h_.StepStageBar();
        Line(ProcLine::Operation, texts::kSplitTitle);
        Line(ProcLine::Detail, texts::kCharsCaption);
        Line(ProcLine::Message, texts::kWaitMessage);
    }

    // Stage 1. The text itself is left as read; the split form is produced
    // on demand from it (publication 1, stage 2).
    void Split() {
        const std::size_t n = text_.size();
        const int64_t length = static_cast<int64_t>(n);
        const char* t = text_.data();
        splitEnd_ = n;
        // The lines for stage 2 are cut in the same pass (no host sees it).
        SplitLineCutter cutter(text_);
        distinct_.SetSourceEnd(text_.data() + text_.size());
        auto offer = [this](std::string_view line) { distinct_.Offer(line); };
        ItemReport r;  // one report, refilled for every delimiter
        r.setsPosition = r.setsMax = true;
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint8_t cls = kClass[static_cast<unsigned char>(t[k])];
            if (cls == kOrdinary) {
                cutter.Ordinary();
                continue;
            }
            cutter.Boundary(k, cls, offer);
            if (cls != kDelim) continue;
            r.position = static_cast<int64_t>(k) + 1 + delimiters_;
            ++delimiters_;
            r.max = itemMax_ = length + delimiters_;
            r.counter.SetCounter(r.position, itemMax_);
            h_.Report(r);
            if (StopRequested()) {
                splitEnd_ = k + 1;
                return;
            }
        }
        cutter.Finish(offer);
        distinct_.Flush();
    }

    // Stage 2.
    void SortAndDeduplicate() {
        h_.StepStageBar();
        Line(ProcLine::Operation, texts::kSortTitle);
        Line(ProcLine::Detail, {});
        Line(ProcLine::Counter, {});
        Line(ProcLine::Message, texts::kWaitMessage);
        h_.ProcessMessages();
        // The lines are byte-distinct already: the list only merges lines
        // equal with case ignored.
        list_.SetDistinctLines(distinct_.TakeLines());
    }

    // Stage 3.
    void RemoveShort() {
        int64_t removed = 0;
        Line(ProcLine::Operation, texts::kShortTitle);
        Line(ProcLine::Detail, texts::kWordsCaption);
        h_.ProcessMessages();
        const int64_t minLength = opt_.MinWordLength;
        Compactor c(list_.MutableLines());
        while (!c.Done()) {
            if (static_cast<int64_t>(c.Word().size()) < minLength) {
                ++removed;
                c.Drop();
            } else {
                c.Keep();
            }
            ItemReport r;
            r.setsPosition = true;
            r.position = c.LastIndex();
            r.setsMax = true;
            r.max = itemMax_ = c.Count();
            r.counter = LineText::CounterRemoved(r.position, itemMax_, removed);
            r.setsWaitMessage = true;
            h_.Report(r);
            if (StopRequested()) break;
        }
    }

    // Stage 4 (the list is unsorted here).
    void Capitalise() {
        h_.StepStageBar();
        Line(ProcLine::Operation, texts::kCapitalTitle);
        Line(ProcLine::Detail, texts::kWordsCaption);
        Line(ProcLine::Counter, {});
        Line(ProcLine::Message, texts::kWaitMessage);
        std::vector<std::string>& words = list_.MutableLines();
        SetItemMax(static_cast<int64_t>(words.size()));
        h_.ProcessMessages();
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::string& w = words[i];
            if (w.empty()) {  // unreachable with a minimum length of 1 or more
                h_.SetItemBarPosition(static_cast<int64_t>(i));
                throw ERangeError("Range check error");
            }
            w[0] = UpperByte(w[0]);
            ItemReport r;
            r.setsPosition = true;
            r.position = static_cast<int64_t>(i);
            r.counter = LineText::Counter(r.position, itemMax_);
            h_.Report(r);
            if (StopRequested()) break;
        }
    }

    // Stage 5.
    void Filter() {
        h_.StepStageBar();
        Line(ProcLine::Operation, texts::kFilterTitle);
        Line(ProcLine::Detail, texts::kWordsCaption);
        h_.ProcessMessages();
        int64_t removed = 0;
        if (list_.Count() == 0) return;  // no letter is examined, no rule read
        const std::array<LetterVerdict, 256> verdict = MakeFilterTable(h_.RuleRows(), opt_.LatAlso);
        Compactor c(list_.MutableLines());
        while (!c.Done()) {
            const int64_t w = c.Index();
            itemMax_ = c.Count();  // set with the word's first report
            bool barsSet = false;
            bool rejected = false;
            for (char letter : c.Word()) {
                const LetterVerdict v = verdict[static_cast<unsigned char>(letter)];
                if (v == LetterVerdict::Accept) {
                    ItemReport r;
                    r.setsPosition = r.setsMax = !barsSet;
                    r.position = w;
                    r.max = itemMax_;
                    r.counter = LineText::CounterRemoved(w, itemMax_, removed);
                    r.setsWaitMessage = true;
                    h_.Report(r);
                    barsSet = true;
                    continue;
                }
                if (!barsSet) {
                    h_.SetItemBarPosition(w);
                    h_.SetItemBarMax(itemMax_);
                    barsSet = true;
                }
                if (v == LetterVerdict::RangeError) throw ERangeError("Range check error");
                rejected = true;
                break;
            }
            if (!barsSet) {  // an empty word: nothing examined
                h_.SetItemBarPosition(w);
                h_.SetItemBarMax(itemMax_);
            }
            if (rejected) {
                ++removed;
                c.Drop();
            } else {
                c.Keep();
            }
            if (StopRequested()) break;
        }
    }
    // Stage 6 (the list is unsorted here).
    void Substitute() {
        h_.StepStageBar();
        std::vector<std::string>& words = list_.MutableLines();
        SetItemMax(static_cast<int64_t>(words.size()));
        Line(ProcLine::Operation, texts::kSubstTitle);
        Line(ProcLine::Detail, texts::kWordsCaption);
        Line(ProcLine::Message, texts::kWaitMessage);
        h_.ProcessMessages();
        if (words.empty()) return;
        const std::vector<RuleRow> rules = h_.RuleRows();
        Substituter subst(rules);
        std::string converted;
        for (std::size_t j = 0; j < words.size(); ++j) {
            ItemReport r;
            r.setsPosition = true;
            r.position = static_cast<int64_t>(j);
            r.counter = LineText::Counter(r.position, itemMax_);
            h_.Report(r);
            subst.Convert(words[j], converted);
            words[j].swap(converted);
            if (StopRequested()) {
                h_.SetItemBarPosition(static_cast<int64_t>(words.size()));
                break;
            }
        }
    }

    // Stage 7 (the list is sorted here).
    void ExcludeDictionaryWords() {
        Line(ProcLine::Operation, texts::kDictTitle);
        Line(ProcLine::Detail, texts::kWordsCaption);
        Line(ProcLine::Message, texts::kWaitMessage);
        h_.ProcessMessages();
        WordList dictionary;
        dictionary.SetSorted(true);
        dictionary.SetText(h_.DictionaryText());
        SetItemMax(list_.Count());
        Compactor c(list_.MutableLines());
        while (!c.Done()) {
            ItemReport r;
            r.setsPosition = true;
            r.position = c.Index();
            r.counter = LineText::Counter(r.position, itemMax_);
            h_.Report(r);
            if (dictionary.Find(c.Word()).found) {
                c.Drop();
                SetItemMax(c.Count());
            } else {
                c.Keep();
            }
            if (StopRequested()) {
                h_.SetItemBarPosition(c.Count());
                break;
            }
        }
    }

    // Stage 8.
    void Complete(int64_t countBefore) {
        h_.SetItemBarPosition(0);
        h_.SetStageBarPosition(0);
        const int64_t found = list_.Count();
        std::string summary(texts::kDoneFound);
        summary += std::to_string(found);
        if (opt_.UniqOnly) {
            summary += texts::kDoneNewWords;
            std::string repeats(texts::kDoneRepeats);
            repeats += std::to_string(countBefore - found);
            repeats += texts::kDoneRemoved;
            h_.SetLine(ProcLine::Operation, LineText::Owned(std::move(summary)));
            h_.SetLine(ProcLine::Detail, LineText::Owned(std::move(repeats)));
        } else {
            summary += texts::kDoneWords;
            h_.SetLine(ProcLine::Operation, LineText::Owned(std::move(summary)));
            Line(ProcLine::Detail, {});
        }
        Line(ProcLine::Counter, {});
        Line(ProcLine::Message, texts::kDoneNote);
        h_.EnableAddToDictionary();
    }

    SearchHost& h_;
    SearchOptions opt_;
    std::string text_;          // working text (lower-cased when asked)
    std::size_t splitEnd_ = 0;  // bytes of text_ the splitting has gone through
    int64_t delimiters_ = 0;    // delimiters turned into CR LF so far
    DistinctLines distinct_;    // the lines of the split text, byte-distinct
    WordList list_;             // working list
    int64_t itemMax_ = 0;       // the item bar's maximum as last set
    bool stopped_ = false;
};

}  // namespace

std::optional<StartRefusal> CheckStart(int ruleLineCount, std::size_t resultsTextLength) {
    if (ruleLineCount == 0) {
        return StartRefusal{std::string(texts::kNoRules), std::string(texts::kAttention), MessageIcon::Information};
    }
    if (resultsTextLength == 0) {
        return StartRefusal{std::string(texts::kNoText), std::string(texts::kAttention), MessageIcon::Information};
    }
    return std::nullopt;
}

RunOutcome SearchRun::Execute() {
    std::string message;
    try {
        Run run(host_);  // the working list lives and dies with it
        return run.Execute();
    } catch (const RuleExpansionError& e) {
        message = e.what();
    } catch (...) {
        message = RunErrorMessage();
    }
    try {
        host_.ShowMessage(message, RunErrorCaption(), MessageIcon::Error);
    } catch (...) {
        // Nothing left to tell the user with; the run has failed either way.
    }
    return RunOutcome::Failed;
}

std::string RunErrorMessage() { return std::string(texts::kRunError); }
std::string RunErrorCaption() { return std::string(texts::kErrorCaption); }

std::string LoopingRuleMessage(std::string_view key, std::string_view value) {
    // Правило "<key=value>" зацикливается: подстановка снова и снова
    // приводит к той же букве. Исправь правила.
    std::string s("\xCF\xF0\xE0\xE2\xE8\xEB\xEE \"");
    s += RuleLine(key, value);
    s += "\" \xE7\xE0\xF6\xE8\xEA\xEB\xE8\xE2\xE0\xE5\xF2\xF1\xFF: \xEF\xEE\xE4\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE0 "
         "\xF1\xED\xEE\xE2\xE0 \xE8 \xF1\xED\xEE\xE2\xE0 \xEF\xF0\xE8\xE2\xEE\xE4\xE8\xF2 \xEA \xF2\xEE\xE9 \xE6\xE5 "
         "\xE1\xF3\xEA\xE2\xE5. \xC8\xF1\xEF\xF0\xE0\xE2\xFC \xEF\xF0\xE0\xE2\xE8\xEB\xE0.";
    return s;
}

std::string TooLongWordMessage(std::string_view key, std::string_view value) {
    // Правило "<key=value>" даёт слишком длинное слово (больше N символов).
    // Исправь правила.
    std::string s("\xCF\xF0\xE0\xE2\xE8\xEB\xEE \"");
    s += RuleLine(key, value);
    s += "\" \xE4\xE0\xB8\xF2 \xF1\xEB\xE8\xF8\xEA\xEE\xEC \xE4\xEB\xE8\xED\xED\xEE\xE5 \xF1\xEB\xEE\xE2\xEE "
         "(\xE1\xEE\xEB\xFC\xF8\xE5 ";
    s += std::to_string(kMaxConvertedWordLength);
    s += " \xF1\xE8\xEC\xE2\xEE\xEB\xEE\xE2). \xC8\xF1\xEF\xF0\xE0\xE2\xFC \xEF\xF0\xE0\xE2\xE8\xEB\xE0.";
    return s;
}

}  // namespace zerkalon
