#include "cli/look_alike_command.h"

#include "cli/linted_text.h"
#include "engine/look_alike_lint.h"
#include "engine/word_alignment.h"
#include "storage/cp1251_utf8.h"
#include "storage/encoding_detection.h"

namespace zerkalon::cli {
namespace {

// Replaces words of `text` as they are heard (begin/end in `text`).
class Rewriter {
public:
    explicit Rewriter(std::string_view text) : text_(text) {}
    void Replace(std::size_t begin, std::size_t end, std::string_view replacement) {
        out_.append(text_, copied_, begin - copied_);
        out_ += replacement;
        copied_ = end;
    }
    std::string Finish() {
        out_.append(text_, copied_, std::string_view::npos);
        return std::move(out_);
    }

private:
    std::string_view text_;
    std::string out_;
    std::size_t copied_ = 0;
};

}  // namespace

LookAlikeOutcome RunLookAlikeJob(const LookAlikeJob& job, std::string_view textBytes, Encoding encoding) {
    LookAlikeOutcome outcome;
    const WordSet built(job.dictionarySet ? std::string_view() : std::string_view(job.dictionaryText));
    const WordSet& dictionary = job.dictionarySet ? *job.dictionarySet : built;
    // Detect lists the look-alikes of both directions, as the linter finds
    // them.
    if (job.command == LookAlikeCommand::Detect) {
        const LookAlikeLinter linter(job.rules, dictionary, job.restore);
        if (encoding == Encoding::Windows1251) {
            outcome.bytes = linter.Listing(textBytes, job.detectLineEnd);
            return outcome;
        }
        LintedText text{std::string(textBytes), encoding};
        outcome.unreadable = !text.Readable();
        if (outcome.unreadable) return outcome;
        text.Lint(linter);
        outcome.bytes = TextListing(text, job.detectLineEnd);
        return outcome;
    }
    // Windows-1251 texts are worked on as they are. UTF-8 texts too, beside
    // their working text: the working text finds the words, and each found
    // word is replaced in the UTF-8 bytes, where the words line up (a piece
    // that is not valid UTF-8 stays as it was). Other encodings go through
    // their UTF-8 form and back, which gives the same bytes wherever nothing
    // was replaced.
    const bool direct = encoding == Encoding::Windows1251;
    const bool utf8 = encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom;
    std::string_view mark;
    std::string unicode, working;
    std::string_view form = textBytes;
    if (utf8) {
        if (textBytes.starts_with(ByteOrderMark(Encoding::Utf8Bom))) {
            mark = ByteOrderMark(Encoding::Utf8Bom);
            form.remove_prefix(mark.size());
        }
        working = ToWorkingText(form, Encoding::Utf8);
    } else if (!direct) {
        DecodedText decoded = DecodeToUtf8(textBytes, encoding);
        // A few invalid pieces go out as U+FFFD; more mean the text is in
        // some other encoding.
        if (!decoded.exact &&
            FindInvalidPieces(textBytes, encoding, 0, kToleratedInvalidPieces + 1).count > kToleratedInvalidPieces) {
            outcome.unreadable = true;
            return outcome;
        }
        unicode = std::move(decoded.utf8);
        form = unicode;
        working = Utf8ToWorkingText(unicode);
    }
    const std::string_view work = direct ? textBytes : std::string_view(working);
    WordAlignment align(work, form);
    Rewriter out(form);
    auto replace = [&](std::size_t begin, std::size_t, std::string_view replacement) {
        const WordAlignment::Span s = align.OtherWord(begin);
        out.Replace(s.begin, s.end, Cp1251ToUtf8(replacement));
    };

    std::string result;
    // A Windows-1251 text is the working text itself: the engine rewrites it
    // whole, on every core.
    if (direct && job.command != LookAlikeCommand::None) {
        RewriteResult rewritten;
        if (job.command == LookAlikeCommand::Mirror)
            rewritten = MirrorText(work, job.rules, dictionary, job.mirror);
        else
            rewritten = RestoreText(work, Restorer(job.rules, job.restore), dictionary);
        outcome.failure = std::move(rewritten.failure);
        if (!outcome.failure) outcome.bytes = std::move(rewritten.text);
        return outcome;
    }
    switch (job.command) {
        case LookAlikeCommand::Mirror:
            outcome.failure = ForEachMirroredWord(work, job.rules, dictionary, job.mirror, replace);
            if (outcome.failure) return outcome;
            result = out.Finish();
            break;
        case LookAlikeCommand::Restore:
            ForEachRestoredWord(work, Restorer(job.rules, job.restore), dictionary, replace);
            result = out.Finish();
            break;
        case LookAlikeCommand::Detect:  // above
        case LookAlikeCommand::None:
            break;
    }
    if (direct) {
        outcome.bytes = std::move(result);
    } else if (utf8) {
        outcome.bytes.reserve(mark.size() + result.size());
        outcome.bytes = mark;
        outcome.bytes += result;
    } else {
        outcome.bytes = EncodeFromUtf8(result, encoding).bytes;
    }
    return outcome;
}

}  // namespace zerkalon::cli
