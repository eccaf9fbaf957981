/*
 * Splits a text into lines and keeps the distinct ones, working in parallel yet in text order.
 * Bytes taken through Add, or through Space and Commit, gather in pending_; once a chunk's worth
 * is there, Commit cuts it after a line end and Submit hands it to ChunkWords. JoinOldest merges
 * the finished sets from the front of the queue, which keeps first appearances right. Finish
 * submits the remainder, joins what is left and resets the state. CollectWords takes the same
 * steps over views of a text held whole.
 */
#include "engine/word_collector.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "engine/cp1251_case.h"
#include "engine/word_breaks.h"

namespace zerkalon {
namespace {

// kOrdinary has to stay 0: MakeClasses sets only the line ends and leaves the other bytes
// zero-initialised. CR and LF have classes of their own so that a CR LF pair can count as one line
// end.
enum : std::uint8_t { kOrdinary, kDelim, kCR, kLF };
constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> c{};
    for (unsigned char d : kSearchDelimiters) c[d] = kDelim;
    c['\r'] = kCR;
    c['\n'] = kLF;
    return c;
}
constexpr std::array<std::uint8_t, 256> kClass = MakeClasses();
// The cast keeps bytes above 127 from becoming negative indexes where char is signed.
inline std::uint8_t ClassOf(char c) { return kClass[static_cast<unsigned char>(c)]; }

// The distinct lines of a chunk that starts at a line start (`afterCR`: the
// byte before it is a CR, so a leading LF ends no line). A chunk that is not
// the text's last ends at a line end; the last one's trailing line counts.
DistinctWords ChunkWords(std::string_view chunk, bool afterCR, bool final) {
    DistinctWords out(chunk.size() / 32);
    bool emptyKept = false;  // a third of a prose text's lines are empty (", "): one is enough
    const char* p = chunk.data();
    const char* end = p + chunk.size();
    const std::size_t n = chunk.size();
    std::size_t lineStart = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint8_t cls = ClassOf(p[k]);
        if (cls == kOrdinary) continue;
        // The CR has already ended the line, so its LF only moves the start on. At k == 0 that CR
        // would be the last byte of the chunk before, which only afterCR can tell.
        if (cls == kLF && k == lineStart && (k > 0 ? p[k - 1] == '\r' : afterCR)) {
            lineStart = k + 1;  // the LF of a CR LF
            continue;
        }
        // In "a, b" the comma ends the line a and the space ends an empty one. The first empty
        // line is still offered, so it keeps its place in the order.
        if (k != lineStart || !emptyKept) out.Offer(std::string_view(p + lineStart, k - lineStart), end);
        emptyKept |= k == lineStart;
        lineStart = k + 1;
    }
    if (final && lineStart < n) out.Offer(std::string_view(p + lineStart, n - lineStart), end);
    // Flushed while the chunk's bytes are still alive: the lower-cased copy made in CollectWords
    // is gone soon after this returns.
    out.Flush();
    return out;
}

unsigned ThreadsOf(const WordCollector::Options& o) {
    // hardware_concurrency() may return 0 when the number of cores is not known. A result of 1
    // makes the callers work on their own thread.
    if (o.threads) return o.threads;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores ? cores : 1;
}

}  // namespace

void AppendText(CollectedWords& into, const CollectedWords& later) {
    if (into.endedAtNul) return;
    if (into.breakAddsEmptyLine) {
        into.words.Offer({});
        into.words.Flush();
    }
    into.words.Append(later.words);
    // The 1 counts the LF between the two texts.
    into.length += 1 + later.length;
    into.endedAtNul = later.endedAtNul;
    // This holds for an empty later text too: the joined text then ends in the LF, and one more
    // break would add an empty line.
    into.breakAddsEmptyLine = later.breakAddsEmptyLine;
}

void LowerCaseWords(CollectedWords& words) {
    DistinctWords lowered;
    std::string w;
    words.words.ForEach([&](std::string_view word) {
        w = word;
        LowerCaseInPlace(w);
        lowered.Offer(w);
        // Flushed for each word, because the next one overwrites w.
        lowered.Flush();
    });
    words.words = std::move(lowered);
}

WordCollector::WordCollector(Options options) : options_(options) {}

WordCollector::~WordCollector() {
    for (auto& f : chunks_) {
        // A future whose get() threw in JoinOldest stays queued without a state, and only a valid
        // one may be waited on.
        if (f.valid()) f.wait();
    }
}

void WordCollector::Add(std::string_view bytes) {
    // An empty piece (an empty text, say) may carry no pointer at all, which
    // memcpy must not be given even for zero bytes.
    if (bytes.empty()) return;
    std::memcpy(Space(bytes.size()), bytes.data(), bytes.size());
    Commit(bytes.size());
}

char* WordCollector::Space(std::size_t want) {
    // Growing or cutting replaces the buffer, so a pointer from Space is good only until the next
    // call of Space or Commit.
    if (pending_.capacity - pending_.size < want) {
        Buffer bigger;
        bigger.capacity = std::max(pending_.size + want, options_.chunkBytes + options_.chunkBytes / 4);
        bigger.bytes = std::make_unique_for_overwrite<char[]>(bigger.capacity);
        if (pending_.size) std::memcpy(bigger.bytes.get(), pending_.bytes.get(), pending_.size);
        bigger.size = pending_.size;
        pending_ = std::move(bigger);
    }
    return pending_.bytes.get() + pending_.size;
}

void WordCollector::Commit(std::size_t n) {
    if (ended_ || n == 0) return;
    char* added = pending_.bytes.get() + pending_.size;
    if (const void* nul = std::memchr(added, '\0', n)) {
        n = static_cast<std::size_t>(static_cast<const char*>(nul) - added);
        ended_ = true;
        // Nothing precedes the NUL in this piece; going on would read added[-1] as the last byte.
        if (n == 0) return;
    }
    length_ += n;
    last_ = added[n - 1];
    pending_.size += n;
    if (pending_.size < options_.chunkBytes) return;
    // Cut after the last line end; a line longer than a chunk waits whole.
    const char* p = pending_.bytes.get();
    // The cut can fall between a CR and an LF that has yet to arrive; Submit records this in
    // afterCR_ for the next chunk.
    std::size_t cut = pending_.size;
    while (cut > 0 && ClassOf(p[cut - 1]) == kOrdinary) --cut;
    if (cut == 0) return;
    Buffer rest;
    rest.capacity = std::max(pending_.size - cut, options_.chunkBytes + options_.chunkBytes / 4);
    rest.bytes = std::make_unique_for_overwrite<char[]>(rest.capacity);
    rest.size = pending_.size - cut;
    std::memcpy(rest.bytes.get(), p + cut, rest.size);
    pending_.size = cut;
    Buffer chunk = std::move(pending_);
    pending_ = std::move(rest);
    Submit(std::move(chunk), false);
}

void WordCollector::Submit(Buffer chunk, bool final) {
    // Both flags are settled here, in text order and before the buffer is moved away, so the
    // workers share no state of the collector.
    const bool afterCR = afterCR_;
    afterCR_ = chunk.size > 0 && chunk.bytes[chunk.size - 1] == '\r';
    const bool lower = options_.lowerCase;
    // The task owns its buffer, so it can lower-case in place while pending_ is being refilled.
    auto work = [chunk = std::make_shared<Buffer>(std::move(chunk)), afterCR, final, lower] {
        if (lower) {
            char* b = chunk->bytes.get();
            for (std::size_t k = 0; k < chunk->size; ++k) b[k] = LowerByte(b[k]);
        }
        return ChunkWords(std::string_view(chunk->bytes.get(), chunk->size), afterCR, final);
    };
    const unsigned threads = ThreadsOf(options_);
    // With one thread the chunk is done at once, and a ready future lets it take the same path
    // through the queue. Otherwise the loop below waits for the oldest chunk, so no more than
    // `threads` sets or buffers pile up.
    if (threads == 1) {
        std::promise<DistinctWords> done;
        done.set_value(work());
        chunks_.push_back(done.get_future());
    } else {
        chunks_.push_back(std::async(std::launch::async, std::move(work)));
    }
    while (chunks_.size() > threads) JoinOldest();
}

void WordCollector::JoinOldest() {
    DistinctWords words = chunks_.front().get();
    chunks_.pop_front();
    if (joined_.Count() == 0)
        joined_ = std::move(words);
    else
        joined_.Append(words);
}

CollectedWords WordCollector::Finish() {
    Submit(std::move(pending_), true);
    while (!chunks_.empty()) JoinOldest();
    CollectedWords c;
    c.words = std::move(joined_);
    c.length = length_;
    c.endedAtNul = ended_;
    const std::uint8_t lastClass = ClassOf(last_);
    // After "a," or "a" LF, another LF ends an empty line. After "a" it only ends the line a, and
    // after "a" CR it completes a CR LF pair, so neither adds one.
    c.breakAddsEmptyLine = length_ == 0 || lastClass == kDelim || lastClass == kLF;
    joined_ = DistinctWords();
    // Moving a Buffer out leaves its size and capacity as they were, so pending_ must be reset
    // before it is used again.
    pending_ = Buffer();
    afterCR_ = ended_ = false;
    last_ = 0;
    length_ = 0;
    return c;
}

CollectedWords CollectWords(std::string_view text, WordCollector::Options options) {
    CollectedWords c;
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
        c.endedAtNul = true;
    }
    c.length = text.size();
    const std::uint8_t lastClass = text.empty() ? std::uint8_t{kOrdinary} : ClassOf(text.back());
    c.breakAddsEmptyLine = text.empty() || lastClass == kDelim || lastClass == kLF;
    // The chunks are views of the text (copied only to lower-case them).
    const unsigned threads = ThreadsOf(options);
    std::deque<std::future<DistinctWords>> chunks;
    auto join = [&] {
        DistinctWords words = chunks.front().get();
        chunks.pop_front();
        if (c.words.Count() == 0)
            c.words = std::move(words);
        else
            c.words.Append(words);
    };
    const bool lower = options.lowerCase;
    std::size_t begin = 0;
    for (;;) {
        std::size_t cut = text.size();
        if (text.size() - begin > options.chunkBytes) {
            // After the last line end within a chunk's size, or after the
            // first one beyond it when a line is longer than that.
            const std::size_t limit = begin + options.chunkBytes;
            // With chunkBytes 4, "ab cdef" steps back from 4 to 3 and gives "ab " and "cdef";
            // "abcdef g" finds no line end before 4 and goes forward to 7.
            cut = limit;
            while (cut > begin && ClassOf(text[cut - 1]) == kOrdinary) --cut;
            if (cut == begin) {
                cut = limit;
                while (cut < text.size() && ClassOf(text[cut - 1]) == kOrdinary) ++cut;
            }
        }
        const std::string_view chunk = text.substr(begin, cut - begin);
        const bool afterCR = begin > 0 && text[begin - 1] == '\r';
        const bool final = cut == text.size();
        const std::atomic<bool>* cancel = options.cancel;
        // Leaving the loop still joins the chunks already started, which read the caller's text.
        if (cancel && cancel->load()) break;
        std::atomic<std::uint64_t>* collected = options.collected;
        auto work = [chunk, afterCR, final, lower, cancel, collected] {
            if (cancel && cancel->load()) return DistinctWords();
            DistinctWords words;
            if (!lower) {
                words = ChunkWords(chunk, afterCR, final);
            } else {
                std::string lowered(chunk);
                LowerCaseInPlace(lowered);
                words = ChunkWords(lowered, afterCR, final);
            }
            // Counts bytes of the text, not of the words kept, so an uncancelled run adds up to
            // c.length.
            if (collected) collected->fetch_add(chunk.size());
            return words;
        };
        if (threads == 1) {
            std::promise<DistinctWords> done;
            done.set_value(work());
            chunks.push_back(done.get_future());
        } else {
            chunks.push_back(std::async(std::launch::async, work));
        }
        while (chunks.size() > threads) join();
        begin = cut;
        if (final) break;
    }
    while (!chunks.empty()) join();
    return c;
}

}  // namespace zerkalon
