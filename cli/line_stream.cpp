#include "cli/line_stream.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <utility>

#include "storage/encoding_detection.h"

namespace zerkalon::cli {
namespace {

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Line ends as the look-alike commands count them: CR LF, CR and LF.
std::int64_t LineEnds(std::string_view s) {
    std::int64_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) ++n;
    }
    return n;
}

// A detect listing whose line numbers count on from `before` lines.
std::string Renumbered(std::string_view listing, std::int64_t before) {
    if (before == 0) return std::string(listing);
    std::string out;
    out.reserve(listing.size() + listing.size() / 8);
    while (!listing.empty()) {
        std::int64_t line = 0;
        const auto r = std::from_chars(listing.data(), listing.data() + listing.size(), line);
        char number[24];
        out.append(number, std::to_chars(number, number + sizeof number, line + before).ptr);
        listing.remove_prefix(static_cast<std::size_t>(r.ptr - listing.data()));
        const std::size_t end = listing.find('\n');
        const std::size_t take = end == std::string_view::npos ? listing.size() : end + 1;
        out.append(listing.substr(0, take));
        listing.remove_prefix(take);
    }
    return out;
}

}  // namespace

LookAlikeStream::LookAlikeStream(LookAlikeJob job, std::optional<Encoding> encoding)
    : job_(std::move(job)), encoding_(encoding) {
    if (!job_.dictionarySet) {
        dictionary_ = WordSet(job_.dictionaryText);
        job_.dictionarySet = &dictionary_;
    }
    std::string().swap(job_.dictionaryText);
}

LookAlikeOutcome LookAlikeStream::Feed(std::string_view lines) {
    if (!encoding_ && !IsAscii(lines)) encoding_ = DetectEncoding(lines);
    Encoding encoding = encoding_.value_or(Encoding::Windows1251);
    if (IsUtf16(encoding)) {
        LookAlikeOutcome unreadable;
        unreadable.unreadable = true;
        return unreadable;
    }
    // Only the stream's start may hold its byte-order mark.
    if (encoding_ && started_ && encoding == Encoding::Utf8Bom) encoding = Encoding::Utf8;
    // Later lines starting with U+FEFF hold it as a character, as the whole
    // text does: behind a line break, which the result then drops.
    const bool utf8 = encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom;
    const bool markInside = started_ && utf8 && lines.starts_with("\xEF\xBB\xBF");
    if (encoding_) started_ = true;
    std::string behindBreak;
    if (markInside) {
        behindBreak.reserve(lines.size() + 1);
        behindBreak = "\n";
        behindBreak += lines;
    }
    LookAlikeOutcome outcome = RunLookAlikeJob(job_, markInside ? std::string_view(behindBreak) : lines, encoding);
    if (!outcome.unreadable && !outcome.failure) {
        if (job_.command == LookAlikeCommand::Detect)
            outcome.bytes = Renumbered(outcome.bytes, lines_ - (markInside ? 1 : 0));
        else if (markInside)
            outcome.bytes.erase(0, 1);
    }
    lines_ += LineEnds(lines);
    return outcome;
}

bool StreamLines(int fd, LookAlikeStream& stream, const std::function<void(const LookAlikeOutcome&)>& emit,
                 const volatile std::sig_atomic_t& interrupted) {
    // What is at hand is taken up to this much before its lines go; a line
    // longer than that makes the buffer grow.
    constexpr std::size_t kBatch = std::size_t{4} << 20;
    std::string buf(kBatch, '\0');
    std::size_t have = 0;  // bytes read, not yet handed on
    bool ended = false;
    while (!ended) {
        if (interrupted) return false;
        // Wait for the next bytes, then take whatever else is already there.
        bool wait = true;
        while (have < buf.size()) {
            if (!wait) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 0) <= 0) break;
            }
            const ssize_t n = ::read(fd, buf.data() + have, buf.size() - have);
            if (n < 0) {
                if (errno == EINTR) {
                    if (interrupted) return false;
                    continue;
                }
                throw StreamReadError{errno};
            }
            if (n == 0) {
                ended = true;
                break;
            }
            have += static_cast<std::size_t>(n);
            wait = false;
        }
        const std::string_view read(buf.data(), have);
        const std::size_t lastEnd = read.rfind('\n');
        const std::size_t whole = ended ? have : lastEnd == std::string_view::npos ? 0 : lastEnd + 1;
        if (whole > 0) {
            emit(stream.Feed(read.substr(0, whole)));
            std::memmove(buf.data(), buf.data() + whole, have - whole);
            have -= whole;
        } else if (have == buf.size()) {
            buf.resize(buf.size() * 2);
        }
    }
    return true;
}

}  // namespace zerkalon::cli
