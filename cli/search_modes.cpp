#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "app/commands.h"
#include "app/run_texts.h"
#include "app/search_start.h"
#include "cli/cli_app.h"
#include "cli/cli_io.h"
#include "cli/cli_modes.h"
#include "cli/shard_words.h"
#include "cli/terminal_progress.h"
#include "cli/text_pieces.h"
#include "cli/text_reader.h"
#include "engine/cp1251_case.h"
#include "engine/rules_table.h"
#include "engine/search_run.h"
#include "engine/word_collector.h"
#include "storage/encoding_detection.h"
#include "storage/file_io.h"
#include "storage/file_lock.h"
#include "storage/shard_file.h"
#include "storage/text_encodings.h"
#include "storage/text_files.h"

namespace zerkalon::cli {
namespace {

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

// The texts as one, joined by line breaks.
CollectedWords CollectTexts(const CliOptions& o, Encoding& encoding) {
    WordCollector collector({.lowerCase = o.search.lowerCase});
    TextReader reader(o.encoding, collector, [](const std::string& path, Encoding read, const InvalidPieces& invalid) {
        WarnOfInvalidPieces(ShownName(path), read, invalid, "they read as no letter");
    });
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

}  // namespace

int RunPartialMode(const CliOptions& o) {
    Encoding encoding{};
    CollectedWords words;
    try {
        words = CollectTexts(o, encoding);
    } catch (const ReadInterrupted&) {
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

int RunSearchMode(const CliOptions& o, const RulesTable& rules, const std::string& dictPath) {
    const bool showProgress = !o.quiet && ::isatty(STDERR_FILENO);

    // The texts are read in pieces and only their distinct words kept.
    Encoding textEncoding{};
    CollectedWords words;
    try {
        words = o.merge ? MergeParts(o, textEncoding) : CollectTexts(o, textEncoding);
    } catch (const ReadInterrupted&) {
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

}  // namespace zerkalon::cli
