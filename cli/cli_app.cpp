#include "cli/cli_app.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/commands.h"
#include "app/lexicons.h"
#include "app/run_texts.h"
#include "app/search_start.h"
#include "cli/cli_options.h"
#include "cli/file_encodings.h"
#include "cli/line_stream.h"
#include "cli/lint_command.h"
#include "cli/linted_text.h"
#include "cli/look_alike_command.h"
#include "cli/shard_words.h"
#include "cli/terminal_progress.h"
#include "cli/text_pieces.h"
#include "engine/cp1251_case.h"
#include "engine/errors.h"
#include "engine/latin_words.h"
#include "engine/look_alike_lint.h"
#include "engine/rules_table.h"
#include "engine/search_run.h"
#include "engine/word_collector.h"
#include "engine/word_set.h"
#include "lexicon/hunspell_lexicon.h"
#include "storage/app_dir.h"
#include "storage/cp1251_utf8.h"
#include "storage/encoding_detection.h"
#include "storage/file_io.h"
#include "storage/file_lock.h"
#include "storage/safe_save.h"
#include "storage/shard_file.h"
#include "storage/text_area.h"
#include "storage/text_encodings.h"
#include "storage/text_files.h"

namespace zerkalon::cli {
namespace {

// A file problem: exit status 2 with a message naming the file and the reason.
struct FileProblem {
    std::string message;
};

std::string Reason(int err) { return err ? std::strerror(err) : "unknown error"; }

// How much of each kind of file zerkalon-cli reads whole: past it the file
// is refused before memory runs out (a device such as /dev/zero never ends).
// A rules file: 64 MiB; a dictionary: what the window's text area holds
// (256 Mi characters of up to 4 bytes, and a byte-order mark); a part file:
// 16 GiB. A text for --mirror, --restore and --detect is read whole as named.
struct ReadBound {
    std::size_t bytes;
    const char* kind;  // "a rules file"; null: not bounded
    const char* limit;
};
constexpr ReadBound kRulesBound{std::size_t{64} << 20, "a rules file", "64 MiB"};
constexpr ReadBound kDictionaryBound{kTextAreaCapacity * 4 + 4, "a dictionary", "1 GiB"};
constexpr ReadBound kPartBound{std::size_t{16} << 30, "a part file", "16 GiB"};
constexpr ReadBound kWhole{static_cast<std::size_t>(-1), nullptr, nullptr};

std::string ShownName(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

[[noreturn]] void ThrowReadProblem(const std::string& path, int error, const ReadBound& bound) {
    if (error == EFBIG && bound.kind)
        throw FileProblem{"cannot read '" + ShownName(path) + "': it is larger than " + bound.kind + " may be (" +
                          bound.limit + ")"};
    throw FileProblem{"cannot read '" + ShownName(path) + "': " + Reason(error)};
}

// All bytes of a file, or of standard input for "-", at most the bound's.
std::string ReadAll(const std::string& path, const ReadBound& bound, bool* missing = nullptr) {
    const ReadLimits limits{.maxBytes = bound.bytes, .refuseLarger = bound.kind != nullptr};
    FileRead read = path == "-" ? ReadWholeDescriptor(STDIN_FILENO, limits) : ReadWholeFile(path, limits);
    if (read.error == ENOENT && missing) {
        *missing = true;
        return {};
    }
    if (read.error != 0) ThrowReadProblem(path, read.error, bound);
    return std::move(read.bytes);
}

// A part file: its first line is looked at before the rest is read, so
// what is none is refused at once, whatever its size.
std::string ReadPart(const std::string& path) {
    const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowReadProblem(path, errno, kPartBound);
    struct Closer {
        int fd;
        ~Closer() {
            if (fd != STDIN_FILENO) ::close(fd);
        }
    } closer{fd};
    std::string bytes(ShardFileStartSize(), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ThrowReadProblem(path, errno, kPartBound);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    if (!StartsAsShardFile(bytes))
        throw FileProblem{"cannot read '" + ShownName(path) + "': not a part file of zerkalon-cli --partial"};
    FileRead rest = ReadWholeDescriptor(fd, {.maxBytes = kPartBound.bytes - got, .refuseLarger = true});
    if (rest.error != 0) ThrowReadProblem(path, rest.error, kPartBound);
    bytes += rest.bytes;
    return bytes;
}

// A save of `path` killed while it wrote in place left the file's earlier
// content in a backup beside it: the user is told once per file, since the
// file itself may be partly rewritten and nothing removes the backup.
void WarnOfInterruptedSaves(const std::string& path) {
    static std::set<std::string> warned;
    if (path == "-" || !warned.insert(path).second) return;
    for (const std::string& backup : InterruptedSaveBackups(path))
        std::fprintf(stderr, "zerkalon-cli: warning: an interrupted save of '%s' left its earlier content in '%s'\n",
                     path.c_str(), backup.c_str());
}

// Such a file is not written over until the user chose: writing would bury
// the question of which content is the right one.
void RefuseInterruptedSaves(const std::string& path) {
    if (path == "-") return;
    const std::vector<std::string> backups = InterruptedSaveBackups(path);
    if (backups.empty()) return;
    throw FileProblem{"cannot write '" + path + "': an interrupted save left its earlier content in '" +
                      backups.front() + "'; run zerkalon-cli --recover '" + path +
                      "' to put it back, or --discard-backup '" + path + "' to keep the file as it is" +
                      " (nothing was written)"};
}

void WriteFile(const std::string& path, const ContentPieces& content) {
    RefuseInterruptedSaves(path);
    try {
        SaveFile(path, content);
    } catch (const LockWaitCancelled&) {
        throw;
    } catch (const StorageError& e) {
        const std::string cause = CauseText(e);
        throw FileProblem{"cannot write '" + path + "': " + (cause.empty() ? std::string(e.what()) : cause) +
                          " (the file is unchanged)"};
    }
}

void WriteFile(const std::string& path, std::string_view bytes) {
    WriteFile(path, [bytes](const ContentWriter& write) { write(bytes); });
}

// Refuses an output that could surely not be written, before anything is.
void CheckWritable(const std::string& path) {
    RefuseInterruptedSaves(path);
    try {
        CheckSavable(path);
    } catch (const StorageError& e) {
        throw FileProblem{"cannot write '" + path + "': " + CauseText(e) + " (nothing was written)"};
    }
}

// --recover FILE, --discard-backup FILE.
int ResolveInterruptedSave(const CliOptions& o) {
    const std::string& path = o.recover ? *o.recover : *o.discardBackup;
    try {
        if (o.recover) {
            const std::string backup = RecoverInterruptedSave(path);
            if (backup.empty()) throw FileProblem{"'" + path + "' has no backup of an interrupted save"};
            std::printf("put the earlier content of '%s' back from '%s'\n", path.c_str(), backup.c_str());
        } else {
            const std::vector<std::string> removed = DiscardInterruptedSaveBackups(path);
            if (removed.empty()) throw FileProblem{"'" + path + "' has no backup of an interrupted save"};
            for (const std::string& backup : removed) std::printf("removed '%s'\n", backup.c_str());
        }
    } catch (const LockWaitCancelled&) {
        throw;
    } catch (const StorageError& e) {
        const std::string cause = CauseText(e);
        throw FileProblem{"cannot " + std::string(o.recover ? "recover '" : "discard the backup of '") + path +
                          "': " + (cause.empty() ? std::string(e.what()) : cause)};
    }
    return kExitCompleted;
}

// A rules or dictionary file as the program works on it.
LoadedData ReadDataFileAt(const std::string& path, const std::string& bytes) {
    WarnOfInterruptedSaves(path);
    try {
        LoadedData text = DecodeDataFile(path, bytes);
        // A rules or dictionary file is read as lines of text, which a NUL
        // would cut: saved back, the rest would be lost.
        if (text.working.find('\0') != std::string::npos)
            throw FileProblem{"cannot read '" + path +
                              "': it holds a NUL character, so it is no text file; nothing was written"};
        return text;
    } catch (const EncodingError&) {
        throw FileProblem{"cannot read '" + path + "': it is not valid " +
                          std::string(EncodingName(DetectEncoding(bytes))) +
                          ", or holds characters that Windows-1251 lacks"};
    }
}

std::string Utf8(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

// "at byte offset 17" / "at byte offsets 17, 230, ..." for a warning.
std::string OffsetsText(const InvalidPieces& invalid) {
    std::string text = invalid.offsets.size() == 1 ? "at byte offset " : "at byte offsets ";
    for (std::size_t k = 0; k < invalid.offsets.size(); ++k) {
        if (k > 0) text += ", ";
        text += std::to_string(invalid.offsets[k]);
    }
    if (invalid.count > invalid.offsets.size()) text += ", ...";
    return text;
}

// A text read in `encoding` that holds pieces not valid in it: told once,
// with where they are and what became of them.
void WarnOfInvalidPieces(const std::string& shownName, Encoding encoding, const InvalidPieces& invalid,
                         const char* fate) {
    if (invalid.count == 0) return;
    std::fprintf(stderr, "zerkalon-cli: warning: '%s' holds %zu piece%s that %s not valid %s, %s; %s\n",
                 shownName.c_str(), invalid.count, invalid.count == 1 ? "" : "s", invalid.count == 1 ? "is" : "are",
                 std::string(EncodingName(encoding)).c_str(), OffsetsText(invalid).c_str(), fate);
}

extern "C" void OnInterrupt(int) { TerminalProgress::interrupted = 1; }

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

int RunLineBuffered(const CliOptions& o, LookAlikeJob job, int ruleLines);

// The lexicons restore and detect consult (none for mirror).
app::Lexicons LexiconsFor(const CliOptions& o) {
    if (o.lookAlike == LookAlikeCommand::Mirror) return {};
    try {
        return app::LoadLexiconsWhenAsked(o.lexicon.value_or(std::string()));
    } catch (const FileOpenError&) {
        throw FileProblem{"cannot read the lexicon '" + o.lexicon.value_or(std::string(kHunspellFolder)) + "'"};
    }
}

// Writes `bytes` to standard output.
void WriteOut(std::string_view bytes) {
    if (!bytes.empty() &&
        (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)) {
        throw FileProblem{"cannot write standard output: " + Reason(errno)};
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

// --mirror, --restore, --detect: the whole text rewritten in its own
// encoding, written where a run's words go; --detect (unless line by line):
// RunDetectCommand.
int RunLookAlikeCommand(const CliOptions& o, const RulesTable& rules, const std::string& dictPath) {
    if (o.lookAlike == LookAlikeCommand::Detect && !o.lineBuffered) return RunDetectCommand(o, rules, dictPath);
    const std::string& path = o.texts.front();
    if (o.lineBuffered) {
        LookAlikeJob job;
        job.command = o.lookAlike;
        job.mirror = {o.search.minWordLength, o.search.latinAlsoAllowed, o.knownOnly};
        job.rules = RuleRowsOf(rules);
        if (o.lookAlike != LookAlikeCommand::Mirror || o.knownOnly)
            job.dictionaryText = ReadDataFileAt(dictPath, ReadAll(dictPath, kDictionaryBound)).working;
        job.detectLineEnd = o.crlf ? "\r\n" : "\n";
        const app::Lexicons lexicons = LexiconsFor(o);
        job.restore = lexicons.Options();
        return RunLineBuffered(o, std::move(job), rules.LineCount());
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
        LookAlikeJob job;
        job.command = o.lookAlike;
        job.mirror = {o.search.minWordLength, o.search.latinAlsoAllowed, o.knownOnly};
        job.rules = RuleRowsOf(rules);
        // Restore always consults the dictionary; mirror only for --known-only.
        if (o.lookAlike != LookAlikeCommand::Mirror || o.knownOnly)
            job.dictionaryText = ReadDataFileAt(dictPath, ReadAll(dictPath, kDictionaryBound)).working;
        job.detectLineEnd = o.output || o.crlf ? "\r\n" : "\n";
        const app::Lexicons lexicons = LexiconsFor(o);
        job.restore = lexicons.Options();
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

// A SIGINT while the texts are read.
struct Interrupted {};

// How much of a text one look for its encoding takes, when none is given.
constexpr std::size_t kDetectionBytes = std::size_t{16} << 20;
constexpr std::size_t kPiece = std::size_t{4} << 20;

// The source texts read in pieces, one after another, into a collector.
// Each text's encoding is the one named, else its own, told from the
// first piece that holds more than ASCII.
class TextReader {
public:
    TextReader(std::optional<Encoding> encoding, WordCollector& collector) : named_(encoding), collector_(collector) {}

    // The encoding the results are written in: the one named, else that of
    // the first text that showed one (Windows-1251 when all were plain
    // ASCII).
    Encoding TextEncoding() const { return named_ ? *named_ : shown_; }

    // The byte of the last text read at which a NUL character ended the
    // texts, counted from its start; nullopt while none has.
    std::optional<std::uint64_t> NulByte() const { return nulByte_; }

    void Read(const std::string& path) {
        const std::uint64_t lengthBefore = collector_.Length();
        taken_ = 0;
        std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
        if (!f) throw FileProblem{"cannot read '" + path + "': " + Reason(errno)};
        struct Closer {
            std::FILE* f;
            ~Closer() {
                if (f != stdin) std::fclose(f);
            }
        } closer{f};
        std::optional<Encoding> encoding = named_;
        std::optional<PieceDecoder> decoder;
        std::uint64_t decoderStart = 0;  // the text's byte where the decoder began
        bool last = false;
        if (encoding) decoder.emplace(*encoding);
        // Until a piece holds more than ASCII, which every candidate but
        // UTF-16 (told at the start) reads the same, the text goes in as it is.
        PieceDecoder ascii(Encoding::Windows1251);
        for (bool atStart = true; !encoding && !last && !collector_.Ended(); atStart = false) {
            if (TerminalProgress::interrupted) throw Interrupted{};
            std::string window(kDetectionBytes, '\0');
            window.resize(std::fread(window.data(), 1, window.size(), f));
            Check(f, path);
            last = window.size() < kDetectionBytes;
            encoding = DetectEncodingOfPiece(window, atStart, !last);
            if (encoding && !anyShown_) {
                shown_ = *encoding;
                anyShown_ = true;
            }
            PieceDecoder* into = &ascii;
            if (encoding || last) {
                decoder.emplace(encoding.value_or(Encoding::Windows1251), atStart);
                decoderStart = taken_;
                into = &*decoder;
            }
            // In pieces, as the rest comes: the collector's chunks stay small.
            std::string_view rest = window;
            std::string working;
            do {
                const std::string_view piece = rest.substr(0, kPiece);
                rest.remove_prefix(piece.size());
                Take(*into, piece, last && rest.empty(), working, encoding.value_or(Encoding::Windows1251));
            } while (!rest.empty());
        }
        const Encoding reading = encoding.value_or(Encoding::Windows1251);
        const bool cp1251 = reading == Encoding::Windows1251;
        std::string buf, working;
        while (!last && !collector_.Ended()) {
            if (TerminalProgress::interrupted) throw Interrupted{};
            // Windows-1251 goes straight into the collector's buffer.
            char* to = cp1251 ? collector_.Space(kPiece) : (buf.resize(kPiece), buf.data());
            const std::size_t n = std::fread(to, 1, kPiece, f);
            last = n < kPiece;
            if (last) Check(f, path);
            if (cp1251) {
                collector_.Commit(n);
                taken_ += n;
            } else {
                Take(*decoder, std::string_view(to, n), last, working, reading);
            }
        }
        if (TerminalProgress::interrupted) throw Interrupted{};
        // Windows-1251 bytes are the working text's own, which the collector
        // counted up to the NUL; other encodings had the piece searched.
        if (collector_.Ended() && cp1251) nulByte_ = collector_.Length() - lengthBefore;
        if (decoder) {
            InvalidPieces invalid = decoder->Invalid();
            for (std::uint64_t& at : invalid.offsets) at += decoderStart;
            WarnOfInvalidPieces(ShownName(path), reading, invalid, "they read as no letter");
        }
    }

private:
    static void Check(std::FILE* f, const std::string& path) {
        if (std::ferror(f)) throw FileProblem{"cannot read '" + ShownName(path) + "': " + Reason(errno)};
    }
    void Take(PieceDecoder& decoder, std::string_view piece, bool last, std::string& working, Encoding encoding) {
        working.clear();
        decoder.Decode(piece, last, working);
        const bool ended = collector_.Ended();
        collector_.Add(working);
        // A decoder holds back no NUL (it is a whole character), so the NUL
        // the collector stopped at lies in this piece.
        if (!ended && collector_.Ended()) {
            const std::size_t at = NulCharacterAt(piece, encoding);
            nulByte_ = taken_ + (at == std::string_view::npos ? piece.size() : at);
        }
        taken_ += piece.size();
    }

    std::optional<Encoding> named_;
    // (Not an optional: GCC takes one read here for an uninitialised one.)
    Encoding shown_ = Encoding::Windows1251;
    bool anyShown_ = false;
    WordCollector& collector_;
    std::uint64_t taken_ = 0;  // bytes of the text being read taken so far
    std::optional<std::uint64_t> nulByte_;
};

// The texts as one, joined by line breaks.
CollectedWords CollectTexts(const CliOptions& o, Encoding& encoding) {
    WordCollector collector({.lowerCase = o.search.lowerCase});
    TextReader reader(o.encoding, collector);
    for (std::size_t i = 0; i < o.texts.size() && !collector.Ended(); ++i) {
        if (i > 0) collector.Add("\n");
        reader.Read(o.texts[i]);
        // A NUL byte ends the joined text, as it ends the window's text area.
        if (const auto byte = reader.NulByte()) {
            std::fprintf(stderr,
                         "zerkalon-cli: warning: '%s' holds a NUL character at byte offset %llu; the search reads it "
                         "only up to there%s\n",
                         ShownName(o.texts[i]).c_str(), static_cast<unsigned long long>(*byte),
                         i + 1 < o.texts.size() ? " and none of the texts after it" : "");
        }
    }
    encoding = reader.TextEncoding();
    return collector.Finish();
}

// Whether a part's words are all plain ASCII: its text then showed no
// encoding, and a later part's decides, as in a run over the texts.
bool OnlyAscii(const DistinctWords& words) {
    bool ascii = true;
    words.ForEach([&](std::string_view word) {
        for (char c : word) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    });
    return ascii;
}

// The part files' texts as one, in the order given; the results are in the
// text encoding of the first part that showed one.
CollectedWords MergeParts(const CliOptions& o, Encoding& encoding) {
    CollectedWords all;
    std::optional<Encoding> shown;
    for (std::size_t i = 0; i < o.texts.size(); ++i) {
        const std::string& path = o.texts[i];
        std::optional<CollectedShard> part = ParseShard(ReadPart(path));
        if (!part)
            throw FileProblem{"cannot read '" + ShownName(path) + "': not a part file of zerkalon-cli --partial"};
        if (part->lowerCase && !o.search.lowerCase) {
            throw FileProblem{"'" + ShownName(path) + "' was made with --lower-case: give it to --merge too"};
        }
        if (o.search.lowerCase && !part->lowerCase) LowerCaseWords(part->words);
        if (!shown && (part->encoding != Encoding::Windows1251 || !OnlyAscii(part->words.words)))
            shown = part->encoding;
        if (i == 0) {
            all = std::move(part->words);
        } else {
            AppendText(all, part->words);
        }
    }
    encoding = shown.value_or(Encoding::Windows1251);
    return all;
}

// A search run's sources as zerkalon-cli holds them: everything was read
// before the start (every output is checked before anything runs), so these
// only hand it over.
class CollectedSources final : public app::SearchSources {
public:
    CollectedSources(const RulesTable& rules, const SearchOptions& options, CollectedWords& words,
                     std::string dictionary)
        : rules_(rules), options_(options), words_(words), dictionary_(std::move(dictionary)) {}
    const RulesTable& Rules() const override { return rules_; }
    bool HasText() const override { return words_.length > 0; }
    SearchOptions Options() const override { return options_; }
    // The run goes on from the text's distinct lines as they were collected:
    // the same word list as from the whole text, whose repeats the run drops
    // anyway.
    void ReadText(SearchInput& input) override {
        input.splitText = words_.words.TakeArena();
        words_ = CollectedWords();
    }
    std::string ReadDictionary() override { return std::move(dictionary_); }

private:
    const RulesTable& rules_;
    SearchOptions options_;
    CollectedWords& words_;
    std::string dictionary_;
};

int Interruption() {
    std::fputs("zerkalon-cli: interrupted, nothing written\n", stderr);
    return kExitInterrupted;
}

// The dictionary file as --add reads and writes it: bounded as every
// dictionary read, refused with the messages of zerkalon-cli.
class CliDictionaryFile final : public app::DictionaryFileAccess {
public:
    std::optional<LoadedData> Read(const std::string& path) override {
        bool missing = false;
        const std::string now = ReadAll(path, kDictionaryBound, &missing);
        if (missing) return std::nullopt;
        return ReadDataFileAt(path, now);
    }
    void Write(const std::string& path, std::string_view working, Encoding encoding) override {
        std::string bytes;
        try {
            bytes = EncodeDataFile(path, working, encoding);
        } catch (const EncodingError&) {
            throw FileProblem{"cannot write '" + path + "': " + std::string(EncodingName(encoding)) +
                              " lacks some of its characters"};
        }
        WriteFile(path, bytes);
    }
};

// "Занести в словарь", then the dictionary save: the window's add-and-save,
// under the lock every writer takes and into the dictionary as it is now:
// words another program added since the start are kept. Never unlocked:
// where neither the folder nor the file can be locked, LockUnavailableError.
void MergeIntoDictionary(const std::string& dictPath, const std::vector<std::string>& words) {
    const FolderLock lock(dictPath, FolderLock::kRequired);
    std::string found;
    for (const std::string& w : words) {
        found += w;
        found += "\r\n";
    }
    CliDictionaryFile file;
    app::SaveMergedDictionary(file, dictPath, std::move(found), app::KeptSpelling::File);
}

int Main(const CliOptions& o) {
    const bool showProgress = !o.quiet && ::isatty(STDERR_FILENO);
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    // A lock another program holds is waited on aloud, and Ctrl+C gives up.
    SetLockWaitHandler({
        .waiting =
            [](const std::string& path) {
                std::fprintf(stderr, "zerkalon-cli: waiting for %s, locked by another zerkalon-cli\n", path.c_str());
            },
        .cancelled = [] { return TerminalProgress::interrupted != 0; },
        .waited = {},
    });

    if (o.recover || o.discardBackup) return ResolveInterruptedSave(o);

    if (o.partial) {
        Encoding encoding{};
        CollectedWords words;
        try {
            words = CollectTexts(o, encoding);
        } catch (const Interrupted&) {
            return Interruption();
        }
        // Written as it is made: the part is as large as the words it lists.
        const auto writePart = [&](const ContentWriter& write) {
            WriteShard(std::move(words), o.search.lowerCase, encoding, write);
        };
        if (o.output)
            WriteFile(*o.output, writePart);
        else
            writePart([](std::string_view piece) {
                WriteOut(piece);
                return true;
            });
        return kExitCompleted;
    }

    // Inputs, all read before anything runs or is written.
    // The default files are the user's own, as the window keeps them.
    const std::string userDir = o.rules && o.dict ? std::string() : UserFilesDir(AppDir());
    const std::string rulesPath = o.rules ? *o.rules : AppFile(userDir, kDefaultRulesName);
    const std::string dictPath = o.dict ? *o.dict : AppFile(userDir, kDefaultDictionaryName);
    try {
        CheckAddTarget(o, dictPath, rulesPath);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "zerkalon-cli: %s\nTry 'zerkalon-cli --help'.\n", e.message.c_str());
        return kExitUsage;
    }
    // --encoding names the source text's encoding; the rules and the
    // dictionary are always read in the encoding they show.
    RulesTable rules;
    rules.Strings().SetText(ReadDataFileAt(rulesPath, ReadAll(rulesPath, kRulesBound)).working);
    if (o.lookAlike != LookAlikeCommand::None) return RunLookAlikeCommand(o, rules, dictPath);

    // The texts are read in pieces and only their distinct words kept.
    Encoding textEncoding{};
    CollectedWords words;
    try {
        words = o.merge ? MergeParts(o, textEncoding) : CollectTexts(o, textEncoding);
    } catch (const Interrupted&) {
        return Interruption();
    }

    // A new dictionary file is written in Windows-1251, which other tools read.
    LoadedData dictionary{{}, kNewDataFormat};
    if (o.search.onlyNewWords || o.add) {
        bool missing = false;
        const std::string bytes = ReadAll(dictPath, kDictionaryBound, o.add ? &missing : nullptr);
        if (!missing) dictionary = ReadDataFileAt(dictPath, bytes);
    }
    // Exit status 2 promises that nothing was written: every output is
    // checked before the first is written.
    if (o.output) CheckWritable(*o.output);
    if (o.add) {
        CheckWritable(dictPath);
        // Merged unlocked, concurrent runs would lose each other's words.
        if (const auto refusal = LockRefusal(dictPath))
            throw FileProblem{"cannot lock '" + dictPath + "' against other writers: " + *refusal +
                              " (nothing was written)"};
    }

    CollectedSources sources(rules, o.search, words, std::move(dictionary.working));
    TerminalProgress progress(showProgress);
    const app::SearchStart start = app::StartSearch(sources, progress);
    if (start.refused) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(StartRefusalCaption()).c_str(),
                     Utf8(StartRefusalText(*start.refused)).c_str());
        return kExitUsage;
    }
    progress.Clear();
    const SearchResult& result = start.result;
    if (result.end == SearchEnd::Failed) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(FailureCaption()).c_str(),
                     Utf8(FailureMessage(*result.failure)).c_str());
        return kExitRunError;
    }
    if (result.end == SearchEnd::Stopped) return Interruption();

    // The results as the search page would hold them.
    std::string results;
    const bool crlf = o.output || o.crlf;
    for (const std::string& w : result.words) {
        results += w;
        results += crlf ? "\r\n" : "\n";
    }
    // The words in the text's encoding; nothing at all when there are none.
    if (!results.empty()) {
        EncodedText encoded = FromWorkingText(results, textEncoding);
        if (!encoded.exact) {
            std::fprintf(stderr, "zerkalon-cli: %s lacks some characters of the words; they are written as '?'\n",
                         std::string(EncodingName(textEncoding)).c_str());
        }
        results = std::move(encoded.bytes);
    }
    if (o.output)
        WriteFile(*o.output, results);
    else
        WriteOut(results);

    if (o.add) {
        // The words are out: from here a dictionary that cannot be written
        // has its own exit status, and the message says what was written.
        const std::string printed =
            o.output ? "the words were written to '" + *o.output + "'" : "the words were printed";
        try {
            MergeIntoDictionary(dictPath, result.words);
        } catch (const LockWaitCancelled&) {
            std::fprintf(stderr, "zerkalon-cli: interrupted while waiting for '%s'; %s, the dictionary is unchanged\n",
                         dictPath.c_str(), printed.c_str());
            return kExitInterrupted;
        } catch (const FileProblem& p) {
            std::fprintf(stderr, "zerkalon-cli: %s; %s, the dictionary is unchanged\n", p.message.c_str(),
                         printed.c_str());
            return kExitDictionaryUnwritten;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zerkalon-cli: cannot write '%s': %s; %s, the dictionary is unchanged\n",
                         dictPath.c_str(), e.what(), printed.c_str());
            return kExitDictionaryUnwritten;
        }
    }
    if (showProgress) {
        const CompletionLines summary = CompletionLinesOf(result.found, result.repeats);
        std::fprintf(stderr, "%s\n", Utf8(summary.found).c_str());
        if (result.repeats) std::fprintf(stderr, "%s\n", Utf8(summary.repeats).c_str());
    }
    return kExitCompleted;
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
    CliOptions o;
    try {
        o = ParseCommandLine(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "zerkalon-cli: %s\nTry 'zerkalon-cli --help'.\n", e.message.c_str());
        return kExitUsage;
    }
    if (o.help) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitCompleted;
    }
    if (o.version) {
        std::printf("zerkalon-cli %s\n", ZERKALON_VERSION);
        return kExitCompleted;
    }
    try {
        return Main(o);
    } catch (const LockWaitCancelled&) {
        return Interruption();
    } catch (const FileProblem& e) {
        std::fprintf(stderr, "zerkalon-cli: %s\n", e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zerkalon-cli: %s\n", e.what());
    }
    return kExitUsage;
}

}  // namespace zerkalon::cli
