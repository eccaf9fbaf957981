#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/lexicons.h"
#include "app/run_texts.h"
#include "cli/cli_app.h"
#include "cli/cli_io.h"
#include "cli/cli_modes.h"
#include "cli/line_stream.h"
#include "cli/lint_command.h"
#include "cli/lint_files.h"
#include "cli/linted_text.h"
#include "cli/look_alike_command.h"
#include "cli/terminal_progress.h"
#include "engine/look_alike_lint.h"
#include "engine/rules_table.h"
#include "engine/search_run.h"
#include "engine/word_set.h"
#include "storage/encoding_detection.h"
#include "storage/errors.h"
#include "storage/file_io.h"

namespace zerkalon::cli {
namespace {

// Runs `work` on a thread of its own while this one watches for SIGINT and
// SIGTERM: on one the program ends within 50 ms with exit status 130. Only
// for work that writes nothing: the look-alike passes ask no stop question,
// and their outputs are written after them.
template <typename Work>
auto Interruptible(Work work) -> decltype(work()) {
    auto done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (TerminalProgress::interrupted) {
            std::fputs("zerkalon-cli: interrupted, nothing written\n", stderr);
            std::fflush(stderr);
            std::_Exit(kExitInterrupted);
        }
    }
    return done.get();
}

// The lexicons restore and detect consult (none for mirror).
app::Lexicons LexiconsFor(const CliOptions& o) {
    if (o.lookAlike == LookAlikeCommand::Mirror) return {};
    try {
        return app::LoadLexiconsWhenAsked(o.lexicon.value_or(std::string()));
    } catch (const FileOpenError&) {
        throw FileProblem{app::UnreadableLexiconMessage(o.lexicon.value_or(std::string()))};
    }
}

// Refuses, as a run's start does, a command without rules or text.
bool StartRefused(const RulesTable& rules, std::size_t textBytes) {
    const auto problem = CheckStart(rules.LineCount(), textBytes);
    if (!problem) return false;
    std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(StartRefusalCaption()).c_str(),
                 Utf8(StartRefusalText(*problem)).c_str());
    return true;
}

// --detect of one text as it has always listed it, in the text's encoding.
int ListSingleText(const CliOptions& o, const RulesTable& rules, const LookAlikeLinter& linter) {
    const std::string& path = o.texts.front();
    const std::string_view lineEnd = o.output || o.crlf ? "\r\n" : "\n";
    struct Done {
        std::optional<StartProblem> refused;
        Encoding encoding = Encoding::Windows1251;
        InvalidPieces invalid;
        bool unreadable = false;
        std::string listing;
    };
    const Done done = Interruptible([&] {
        Done d;
        std::string bytes = ReadAll(path, kWhole);
        d.refused = CheckStart(rules.LineCount(), bytes.size());
        if (d.refused) return d;
        d.encoding = o.encoding ? *o.encoding : DetectEncoding(bytes);
        d.invalid = FindInvalidPieces(bytes, d.encoding);
        if (d.encoding == Encoding::Windows1251) {
            // The text is the working text itself: listed whole, on every core.
            d.listing = linter.Listing(bytes, lineEnd);
            return d;
        }
        LintedText text(std::move(bytes), d.encoding);
        d.unreadable = !text.Readable();
        if (d.unreadable) return d;
        text.Lint(linter);
        if (!text.Findings().empty()) d.listing = TextListing(text, lineEnd);
        return d;
    });
    if (done.refused) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(StartRefusalCaption()).c_str(),
                     Utf8(StartRefusalText(*done.refused)).c_str());
        return kExitUsage;
    }
    if (done.unreadable)
        throw FileProblem{"cannot rewrite '" + path + "': it is not valid " + std::string(EncodingName(done.encoding))};
    WarnOfInvalidPieces(ShownName(path), done.encoding, done.invalid,
                        IsUtf16(done.encoding) ? "each is listed as U+FFFD" : "they are kept as they are");
    if (o.output)
        WriteFile(*o.output, done.listing);
    else
        WriteOut(done.listing);
    return done.listing.empty() ? kLintClean : kLintFound;
}

// --detect: one text's listing, or the findings of files (--fix: the files
// fixed). Exit status 0 nothing found, 1 found, 2 an error.
int RunDetectCommand(const CliOptions& o, const RulesTable& rules, const std::string& dictPath) {
    const WordSet dictionary(ReadDataFileAt(dictPath, ReadAll(dictPath, kDictionaryBound)).working);
    const app::Lexicons lexicons = LexiconsFor(o);
    const LookAlikeLinter linter(RuleRowsOf(rules), dictionary, lexicons.Options());
    if (SingleTextListing(o)) return ListSingleText(o, rules, linter);
    if (StartRefused(rules, 1)) return kExitUsage;
    if (o.output) CheckWritable(*o.output);
    LintOptions options;
    options.encoding = o.encoding;
    options.format = o.format.value_or(LintFormat::Gnu);
    options.lineEnd = o.output || o.crlf ? "\r\n" : "\n";
    options.recursive = o.recursive;
    options.fix = o.fix;
    options.dryRun = o.dryRun;
    options.quiet = o.quiet;
    std::string collected;  // for --output, written once complete
    const int status = LintFiles(o.texts, options, linter, [&](std::string_view bytes) {
        if (o.output)
            collected += bytes;
        else
            WriteOut(bytes);
    });
    if (o.output) WriteFile(*o.output, collected);
    return status;
}

// --line-buffered: the text as a stream of lines, each line's result
// written as soon as the line has come.
int RunLineBuffered(const CliOptions& o, LookAlikeJob job, int ruleLines) {
    const std::string& path = o.texts.front();
    const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileProblem{"cannot read '" + path + "': " + Reason(errno)};
    struct Closer {
        int fd;
        ~Closer() {
            if (fd != STDIN_FILENO) ::close(fd);
        }
    } closer{fd};
    if (CheckStart(ruleLines, 1)) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(StartRefusalCaption()).c_str(),
                     Utf8(StartRefusalText(StartProblem::NoRules)).c_str());
        return kExitUsage;
    }
    // SIGINT and SIGTERM end the wait for the next line (no restart of the
    // read); the lines read so far have had their results written.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    LookAlikeStream stream(std::move(job), o.encoding);
    bool completed = false;
    try {
        completed = StreamLines(
            fd, stream,
            [&](const LookAlikeOutcome& outcome) {
                if (outcome.unreadable) {
                    throw FileProblem{"cannot read '" + ShownName(path) + "' line by line: it is not valid " +
                                      std::string(EncodingName(stream.StreamEncoding().value_or(Encoding::Utf8))) +
                                      (IsUtf16(stream.StreamEncoding().value_or(Encoding::Utf8))
                                           ? " (UTF-16 is not read line by line)"
                                           : "")};
                }
                if (outcome.failure) throw *outcome.failure;
                if (!outcome.bytes.empty() &&
                    (std::fwrite(outcome.bytes.data(), 1, outcome.bytes.size(), stdout) != outcome.bytes.size() ||
                     std::fflush(stdout) != 0)) {
                    throw FileProblem{"cannot write standard output: " + Reason(errno)};
                }
            },
            TerminalProgress::interrupted);
    } catch (const StreamReadError& e) {
        throw FileProblem{"cannot read '" + ShownName(path) + "': " + Reason(e.error)};
    } catch (const SearchFailure& failure) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(FailureCaption()).c_str(),
                     Utf8(FailureMessage(failure)).c_str());
        return kExitRunError;
    }
    if (!completed) {
        std::fputs("zerkalon-cli: interrupted\n", stderr);
        return kExitInterrupted;
    }
    return kExitCompleted;
}

// A look-alike command's job and the lexicons its restore options point
// into (shared, so the job stays valid wherever the pair is moved).
struct PreparedJob {
    app::Lexicons lexicons;
    LookAlikeJob job;
};

PreparedJob PrepareJob(const CliOptions& o, const RulesTable& rules, const std::string& dictPath,
                       std::string_view detectLineEnd) {
    PreparedJob p;
    p.job.command = o.lookAlike;
    p.job.mirror = {o.search.minWordLength, o.search.latinAlsoAllowed, o.knownOnly};
    p.job.rules = RuleRowsOf(rules);
    // Restore always consults the dictionary; mirror only for --known-only.
    if (o.lookAlike != LookAlikeCommand::Mirror || o.knownOnly)
        p.job.dictionaryText = ReadDataFileAt(dictPath, ReadAll(dictPath, kDictionaryBound)).working;
    p.job.detectLineEnd = detectLineEnd;
    p.lexicons = LexiconsFor(o);
    p.job.restore = p.lexicons.Options();
    return p;
}

}  // namespace

int RunLookAlikeCommand(const CliOptions& o, const RulesTable& rules, const std::string& dictPath) {
    if (o.lookAlike == LookAlikeCommand::Detect && !o.lineBuffered) return RunDetectCommand(o, rules, dictPath);
    const std::string& path = o.texts.front();
    if (o.lineBuffered) {
        PreparedJob prepared = PrepareJob(o, rules, dictPath, o.crlf ? "\r\n" : "\n");
        return RunLineBuffered(o, std::move(prepared.job), rules.LineCount());
    }
    struct Done {
        std::optional<StartProblem> refused;
        Encoding encoding = Encoding::Windows1251;
        InvalidPieces invalid;
        LookAlikeOutcome outcome;
    };
    const Done done = Interruptible([&] {
        Done d;
        const std::string bytes = ReadAll(path, kWhole);
        const PreparedJob prepared = PrepareJob(o, rules, dictPath, o.output || o.crlf ? "\r\n" : "\n");
        const LookAlikeJob& job = prepared.job;
        d.refused = CheckStart(rules.LineCount(), bytes.size());
        if (d.refused) return d;
        d.encoding = o.encoding ? *o.encoding : DetectEncoding(bytes);
        d.outcome = RunLookAlikeJob(job, bytes, d.encoding);
        d.invalid = FindInvalidPieces(bytes, d.encoding);
        return d;
    });
    if (done.refused) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(StartRefusalCaption()).c_str(),
                     Utf8(StartRefusalText(*done.refused)).c_str());
        return kExitUsage;
    }
    const LookAlikeOutcome& outcome = done.outcome;
    if (outcome.unreadable) {
        throw FileProblem{"cannot rewrite '" + path + "': it is not valid " + std::string(EncodingName(done.encoding))};
    }
    // UTF-8 keeps such pieces byte for byte; UTF-16 comes back through
    // Unicode, where each became U+FFFD.
    WarnOfInvalidPieces(ShownName(path), done.encoding, done.invalid,
                        IsUtf16(done.encoding) ? "each is written as U+FFFD" : "they are kept as they are");
    if (outcome.failure) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(FailureCaption()).c_str(),
                     Utf8(FailureMessage(*outcome.failure)).c_str());
        return kExitRunError;
    }
    if (o.output)
        WriteFile(*o.output, outcome.bytes);
    else
        WriteOut(outcome.bytes);
    return kExitCompleted;
}

}  // namespace zerkalon::cli
