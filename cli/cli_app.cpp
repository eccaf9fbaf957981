#include "cli/cli_app.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/commands.h"
#include "app/run_texts.h"
#include "cli/cli_options.h"
#include "cli/file_encodings.h"
#include "cli/lint_command.h"
#include "cli/linted_text.h"
#include "cli/look_alike_command.h"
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
#include "storage/app_dir.h"
#include "storage/cp1251_utf8.h"
#include "storage/data_files.h"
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

// All bytes of a file, or of standard input for "-".
std::string ReadAll(const std::string& path, bool* missing = nullptr) {
    FileRead read = path == "-" ? ReadWholeDescriptor(STDIN_FILENO) : ReadWholeFile(path);
    if (read.error == ENOENT && missing) {
        *missing = true;
        return {};
    }
    if (read.error != 0)
        throw FileProblem{"cannot read '" + (path == "-" ? std::string("standard input") : path) +
                          "': " + Reason(read.error)};
    return std::move(read.bytes);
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

void WriteFile(const std::string& path, const std::string& bytes) {
    WarnOfInterruptedSaves(path);
    try {
        SaveFile(path, bytes);
    } catch (const Error& e) {
        const std::string cause = CauseText(e);
        throw FileProblem{"cannot write '" + path + "': " + (cause.empty() ? std::string(e.what()) : cause) +
                          " (the file is unchanged)"};
    }
}

// Refuses an output that could surely not be written, before anything is.
void CheckWritable(const std::string& path) {
    WarnOfInterruptedSaves(path);
    try {
        CheckSavable(path);
    } catch (const Error& e) {
        throw FileProblem{"cannot write '" + path + "': " + CauseText(e) + " (nothing was written)"};
    }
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

// Whether a word is English, for the Cyrillic-in-Latin direction: none yet,
// so only the "most letters are Latin" rule reports there.
WordCheck EnglishWordCheck() { return {}; }

// --detect of one text as it has always listed it, in the text's encoding.
int ListSingleText(const CliOptions& o, const RulesTable& rules, const LookAlikeLinter& linter) {
    const std::string& path = o.texts.front();
    std::string bytes = ReadAll(path);
    if (StartRefused(rules, bytes.size())) return kExitUsage;
    const std::string_view lineEnd = o.output || o.crlf ? "\r\n" : "\n";
    const Encoding encoding = o.encoding ? *o.encoding : DetectEncoding(bytes);
    std::string listing;
    if (encoding == Encoding::Windows1251) {
        // The text is the working text itself: listed whole, on every core.
        listing = linter.Listing(bytes, lineEnd);
    } else {
        LintedText text(std::move(bytes), encoding);
        if (!text.Readable())
            throw FileProblem{"cannot rewrite '" + path + "': it is not valid " + std::string(EncodingName(encoding))};
        text.Lint(linter);
        if (!text.Findings().empty()) listing = TextListing(text, lineEnd);
    }
    if (o.output)
        WriteFile(*o.output, listing);
    else
        WriteOut(listing);
    return listing.empty() ? kLintClean : kLintFound;
}

// --detect: one text's listing, or the findings of files (--fix: the files
// fixed). Exit status 0 nothing found, 1 found, 2 an error.
int RunDetectCommand(const CliOptions& o, const RulesTable& rules, const std::string& dictPath) {
    const WordSet dictionary(ReadDataFileAt(dictPath, ReadAll(dictPath)).working);
    const LookAlikeLinter linter(RuleRowsOf(rules), dictionary, EnglishWordCheck());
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

// --mirror, --restore: the whole text rewritten in its own encoding, written
// where a run's words go; --detect: RunDetectCommand.
int RunLookAlikeCommand(const CliOptions& o, const RulesTable& rules, const std::string& dictPath) {
    if (o.lookAlike == LookAlikeCommand::Detect) return RunDetectCommand(o, rules, dictPath);
    const std::string& path = o.texts.front();
    const std::string bytes = ReadAll(path);
    LookAlikeJob job;
    job.command = o.lookAlike;
    job.mirror = {o.search.minWordLength, o.search.latinAlsoAllowed, o.knownOnly};
    job.rules = RuleRowsOf(rules);
    // Restore always consults the dictionary; mirror only for --known-only.
    if (o.lookAlike != LookAlikeCommand::Mirror || o.knownOnly)
        job.dictionaryText = ReadDataFileAt(dictPath, ReadAll(dictPath)).working;

    if (StartRefused(rules, bytes.size())) return kExitUsage;
    const Encoding textEncoding = o.encoding ? *o.encoding : DetectEncoding(bytes);
    const LookAlikeOutcome outcome = RunLookAlikeJob(job, bytes, textEncoding);
    if (outcome.unreadable) {
        throw FileProblem{"cannot rewrite '" + path + "': it is not valid " + std::string(EncodingName(textEncoding))};
    }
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

extern "C" void OnInterrupt(int) { TerminalProgress::interrupted = 1; }

// A SIGINT while the texts are read.
struct Interrupted {};

std::string ShownName(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

// How much of the first text names the encoding when none is given.
constexpr std::size_t kDetectionBytes = std::size_t{16} << 20;
constexpr std::size_t kPiece = std::size_t{4} << 20;

// The source texts read in pieces, one after another, into a collector.
class TextReader {
public:
    TextReader(std::optional<Encoding> encoding, WordCollector& collector)
        : encoding_(encoding), collector_(collector) {}

    // The encoding the texts are read in: the one named, else the first
    // text's, told from its start.
    Encoding TextEncoding() const { return encoding_.value_or(Encoding::Windows1251); }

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
        std::string start;  // the first text's start, while its encoding is unknown
        if (!encoding_) {
            start.resize(kDetectionBytes);
            start.resize(std::fread(start.data(), 1, start.size(), f));
            Check(f, path);
            // Cut at a fixed size, the start may end inside a character.
            encoding_ = start.size() < kDetectionBytes ? DetectEncoding(start) : DetectEncodingOfStart(start);
        }
        PieceDecoder decoder(*encoding_);
        const bool cp1251 = *encoding_ == Encoding::Windows1251;
        std::string buf, working;
        bool last = false;
        if (!start.empty() || std::feof(f)) {
            last = std::feof(f);
            // In pieces, as the rest comes: the collector's chunks stay small.
            std::string_view rest = start;
            do {
                const std::string_view piece = rest.substr(0, kPiece);
                rest.remove_prefix(piece.size());
                Take(decoder, piece, last && rest.empty(), working);
            } while (!rest.empty());
            std::string().swap(start);
        }
        while (!last && !collector_.Ended()) {
            if (TerminalProgress::interrupted) throw Interrupted{};
            // Windows-1251 goes straight into the collector's buffer.
            char* to = cp1251 ? collector_.Space(kPiece) : (buf.resize(kPiece), buf.data());
            const std::size_t n = std::fread(to, 1, kPiece, f);
            last = n < kPiece;
            if (last) Check(f, path);
            if (cp1251) {
                collector_.Commit(n);
            } else {
                Take(decoder, std::string_view(to, n), last, working);
            }
        }
        if (TerminalProgress::interrupted) throw Interrupted{};
        // Windows-1251 bytes are the working text's own, which the collector
        // counted up to the NUL; other encodings had the piece searched.
        if (collector_.Ended() && cp1251) nulByte_ = collector_.Length() - lengthBefore;
    }

private:
    static void Check(std::FILE* f, const std::string& path) {
        if (std::ferror(f)) throw FileProblem{"cannot read '" + ShownName(path) + "': " + Reason(errno)};
    }
    void Take(PieceDecoder& decoder, std::string_view piece, bool last, std::string& working) {
        working.clear();
        decoder.Decode(piece, last, working);
        const bool ended = collector_.Ended();
        collector_.Add(working);
        // A decoder holds back no NUL (it is a whole character), so the NUL
        // the collector stopped at lies in this piece.
        if (!ended && collector_.Ended()) {
            const std::size_t at = NulCharacterAt(piece, *encoding_);
            nulByte_ = taken_ + (at == std::string_view::npos ? piece.size() : at);
        }
        taken_ += piece.size();
    }

    std::optional<Encoding> encoding_;
    WordCollector& collector_;
    std::uint64_t taken_ = 0;  // bytes of the text being read given to Take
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

// The part files' texts as one, in the order given; the first part's text
// encoding is the results'.
CollectedWords MergeParts(const CliOptions& o, Encoding& encoding) {
    CollectedWords all;
    for (std::size_t i = 0; i < o.texts.size(); ++i) {
        const std::string& path = o.texts[i];
        std::optional<ShardFile> part = ParseShardFile(ReadAll(path));
        if (!part)
            throw FileProblem{"cannot read '" + ShownName(path) + "': not a part file of zerkalon-cli --partial"};
        if (part->lowerCase && !o.search.lowerCase) {
            throw FileProblem{"'" + ShownName(path) + "' was made with --lower-case: give it to --merge too"};
        }
        if (o.search.lowerCase && !part->lowerCase) {
            // Lower-casing the distinct words keeps each lower-cased word's
            // first appearance: the same as lower-casing the text first.
            DistinctWords lowered;
            std::string w;
            part->words.words.ForEach([&](std::string_view word) {
                w = word;
                LowerCaseInPlace(w);
                lowered.Offer(w);
                lowered.Flush();
            });
            part->words.words = std::move(lowered);
        }
        if (i == 0) {
            all = std::move(part->words);
            encoding = part->encoding;
        } else {
            AppendText(all, part->words);
        }
    }
    return all;
}

int Interruption() {
    std::fputs("zerkalon-cli: interrupted, nothing written\n", stderr);
    return kExitInterrupted;
}

int Main(const CliOptions& o) {
    const bool showProgress = !o.quiet && ::isatty(STDERR_FILENO);
    std::signal(SIGINT, OnInterrupt);

    if (o.partial) {
        Encoding encoding{};
        CollectedWords words;
        try {
            words = CollectTexts(o, encoding);
        } catch (const Interrupted&) {
            return Interruption();
        }
        const std::string part = ShardFileText(words, o.search.lowerCase, encoding);
        if (o.output)
            WriteFile(*o.output, part);
        else
            WriteOut(part);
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
    rules.Strings().SetText(ReadDataFileAt(rulesPath, ReadAll(rulesPath)).working);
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
        const std::string bytes = ReadAll(dictPath, o.add ? &missing : nullptr);
        if (!missing) dictionary = ReadDataFileAt(dictPath, bytes);
    }
    // Exit status 2 promises that nothing was written: every output is
    // checked before the first is written.
    if (o.output) CheckWritable(*o.output);
    if (o.add) CheckWritable(dictPath);

    if (const auto problem = CheckStart(rules.LineCount(), words.length)) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(StartRefusalCaption()).c_str(),
                     Utf8(StartRefusalText(*problem)).c_str());
        return kExitUsage;
    }

    // The run goes on from the text's distinct lines as they were collected:
    // the same word list as from the whole text, whose repeats the run drops
    // anyway.
    SearchInput input;
    input.splitText = words.words.TakeArena();
    words = CollectedWords();
    input.rules = RuleRowsOf(rules);
    // The run reads the dictionary only to drop the words it holds.
    if (o.search.onlyNewWords) input.dictionaryText = dictionary.working;
    input.options = o.search;

    TerminalProgress progress(showProgress);
    const SearchResult result = RunSearch(std::move(input), progress);
    progress.Clear();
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
        // "Занести в словарь", then the dictionary save, under the lock every
        // writer takes and into the dictionary as it is now: words another
        // program added since the start are kept. The merge works on the
        // texts the two areas would hold and leaves the tidy form the save's
        // tidying would make, so that step has nothing left to do.
        const FolderLock lock(dictPath);
        bool missing = false;
        const std::string now = ReadAll(dictPath, &missing);
        dictionary = missing ? LoadedData{{}, kNewDataFormat} : ReadDataFileAt(dictPath, now);
        std::string found;
        for (const std::string& w : result.words) {
            found += w;
            found += "\r\n";
        }
        std::string merged =
            app::MergedDictionary(NormalizeTextAreaText(dictionary.working), NormalizeTextAreaText(found));
        std::string().swap(dictionary.working);
        if (merged.size() > kTextAreaCapacity) throw TextAreaCapacityError();  // as the area would refuse it
        std::string bytes;
        try {
            bytes = EncodeDataFile(dictPath, merged, dictionary.format.encoding);
        } catch (const EncodingError&) {
            throw FileProblem{"cannot write '" + dictPath +
                              "': " + std::string(EncodingName(dictionary.format.encoding)) +
                              " lacks some of its characters (the file is unchanged)"};
        }
        try {
            WriteFile(dictPath, bytes);
        } catch (FileProblem& p) {
            if (o.output) p.message += "; the words were written to '" + *o.output + "'";
            throw;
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
    } catch (const FileProblem& e) {
        std::fprintf(stderr, "zerkalon-cli: %s\n", e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zerkalon-cli: %s\n", e.what());
    }
    return kExitUsage;
}

}  // namespace zerkalon::cli
