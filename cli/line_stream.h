// A look-alike command (--mirror, --restore, --detect) over a stream of
// lines, for --line-buffered: each line's result goes out as soon as the
// line's end has arrived, and the detect listing counts its lines on across
// the whole stream.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/look_alike_command.h"
#include "engine/word_set.h"
#include "storage/text_encodings.h"

namespace zerkalon::cli {

class LookAlikeStream {
public:
    // The job's dictionary set, when it has one, must outlive the stream.
    // `encoding`: the stream's, or nullopt to tell it from the first lines
    // that are not plain ASCII (lines before them read the same in every
    // encoding the stream may have).
    LookAlikeStream(LookAlikeJob job, std::optional<Encoding> encoding);
    LookAlikeStream(const LookAlikeStream&) = delete;
    LookAlikeStream& operator=(const LookAlikeStream&) = delete;

    // The result of the next whole lines, each ending in LF (only the
    // stream's last may lack it), in the stream's encoding. A stream in
    // UTF-16, whose lines are not cut at LF bytes, is `unreadable`.
    LookAlikeOutcome Feed(std::string_view lines);

    // Lines ended so far (CR LF, CR and LF each end one).
    std::int64_t Lines() const { return lines_; }
    // The stream's encoding, once known.
    std::optional<Encoding> StreamEncoding() const { return encoding_; }

private:
    LookAlikeJob job_;
    WordSet dictionary_;
    std::optional<Encoding> encoding_;
    bool started_ = false;  // a line in the stream's encoding has been fed
    std::int64_t lines_ = 0;
};

// A read of the stream failed with this errno.
struct StreamReadError {
    int error;
};

// Reads `fd` to its end and hands `stream` whole lines as they arrive:
// everything read that is at hand goes at once, so each line's result is
// out (through `emit`) before the next read waits. Returns false when
// `interrupted` became set (then the lines read are done, the rest is left).
// Throws StreamReadError; what `stream.Feed` or `emit` throw passes through.
bool StreamLines(int fd, LookAlikeStream& stream, const std::function<void(const LookAlikeOutcome&)>& emit,
                 const volatile std::sig_atomic_t& interrupted);

}  // namespace zerkalon::cli
