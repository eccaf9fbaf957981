#include "cli_app.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "app_dir.h"
#include "cli_host.h"
#include "cli_options.h"
#include "cp1251_case.h"
#include "cp1251_utf8.h"
#include "data_files.h"
#include "errors.h"
#include "file_io.h"
#include "part_file.h"
#include "rules_table.h"
#include "search_run.h"
#include "text_area.h"
#include "text_encoding.h"
#include "word_collector.h"

#ifndef ZERKALON_VERSION
#define ZERKALON_VERSION "0"
#endif

namespace zerkalon::cli {
namespace {

// A file problem: exit status 2 with a message naming the file and the reason.
struct FileProblem {
    std::string message;
};

std::string Reason(int err) { return err ? std::strerror(err) : "unknown error"; }

// Large texts are read into memory backed by huge pages where the system
// allows it: far fewer page faults for a text of hundreds of megabytes.
void AdviseHugePages(char* data, std::size_t size) {
    const std::uintptr_t huge = std::uintptr_t{2} << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// All bytes of a file, or of standard input for "-".
std::string ReadAll(const std::string& path, bool* missing = nullptr) {
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) {
        const int err = errno;
        if (missing && err == ENOENT) {
            *missing = true;
            return {};
        }
        throw FileProblem{"cannot read '" + path + "': " + Reason(err)};
    }
    // Sized from the file when it has a size; filled through a small buffer
    // so the large string is written once.
    std::string bytes;
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        AdviseHugePages(bytes.data(), bytes.capacity());
    }
    std::vector<char> buf(std::size_t{1} << 20);
    for (;;) {
        const std::size_t n = std::fread(buf.data(), 1, buf.size(), f);
        bytes.append(buf.data(), n);
        if (n < buf.size()) break;
    }
    const bool failed = std::ferror(f);
    const int err = errno;
    if (f != stdin) std::fclose(f);
    if (failed)
        throw FileProblem{"cannot read '" + (path == "-" ? std::string("standard input") : path) + "': " + Reason(err)};
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    errno = 0;
    try {
        WriteFileBytes(path, bytes);
    } catch (const Error& e) {
        const int err = errno;
        throw FileProblem{"cannot write '" + path + "': " + (err ? Reason(err) : std::string(e.what())) +
                          " (the file is unchanged)"};
    }
}

// A rules or dictionary file in the program's code page. In UTF-8 mode every
// character must have a Windows-1251 form: a file that would lose one is
// refused rather than misread (and, for the dictionary, rewritten damaged).
std::string ToProgramText(const std::string& bytes, Encoding encoding, const std::string& path) {
    if (encoding == Encoding::Cp1251) return bytes;
    std::string out;
    std::string_view in = bytes;
    if (in.substr(0, 3) == "\xEF\xBB\xBF") in.remove_prefix(3);
    if (!Utf8ToCp1251Exact(in, out) || out.find(kUnmappable) != std::string::npos) {
        throw FileProblem{"cannot read '" + path + "': it is not UTF-8, or holds characters that Windows-1251 lacks"};
    }
    return out;
}

std::string FromProgramText(const std::string& cp1251, Encoding encoding) {
    return encoding == Encoding::Utf8 ? Cp1251ToUtf8(cp1251) : cp1251;
}

std::string Utf8(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

extern "C" void OnInterrupt(int) { CliHost::interrupted = 1; }

// A SIGINT while the texts are read.
struct Interrupted {};

std::string ShownName(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

// Reads a text in pieces into the collector, converting from UTF-8 when
// asked.
void StreamText(const std::string& path, Encoding encoding, WordCollector& collector) {
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) throw FileProblem{"cannot read '" + path + "': " + Reason(errno)};
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    std::vector<char> buf(encoding == Encoding::Utf8 ? kPiece : 0);
    Utf8PieceDecoder decoder;
    std::string converted;
    bool failed = false;
    int err = 0;
    while (!collector.Ended()) {
        if (CliHost::interrupted) break;
        // Windows-1251 is read straight into the collector's buffer.
        char* to = encoding == Encoding::Utf8 ? buf.data() : collector.Space(kPiece);
        const std::size_t n = std::fread(to, 1, kPiece, f);
        const bool last = n < kPiece;
        if (last && std::ferror(f)) {
            failed = true;
            err = errno;
        }
        if (encoding == Encoding::Utf8) {
            converted.clear();
            decoder.Decode(std::string_view(to, n), last, converted);
            collector.Add(converted);
        } else {
            collector.Commit(n);
        }
        if (last) break;
    }
    if (f != stdin) std::fclose(f);
    if (failed) throw FileProblem{"cannot read '" + ShownName(path) + "': " + Reason(err)};
    if (CliHost::interrupted) throw Interrupted{};
}

// The texts as one, joined by line breaks.
CollectedWords CollectTexts(const CliOptions& o) {
    WordCollector collector({.lowerCase = o.search.LowerCase});
    for (std::size_t i = 0; i < o.texts.size() && !collector.Ended(); ++i) {
        if (i > 0) collector.Add("\n");
        StreamText(o.texts[i], o.encoding, collector);
    }
    return collector.Finish();
}

// The part files' texts as one, in the order given.
CollectedWords MergeParts(const CliOptions& o) {
    CollectedWords all;
    for (std::size_t i = 0; i < o.texts.size(); ++i) {
        const std::string& path = o.texts[i];
        std::optional<PartFile> part = ParsePartFile(ReadAll(path));
        if (!part)
            throw FileProblem{"cannot read '" + ShownName(path) + "': not a part file of zerkalon-cli --partial"};
        if (part->lowerCase && !o.search.LowerCase) {
            throw FileProblem{"'" + ShownName(path) + "' was made with --lower-case: give it to --merge too"};
        }
        if (o.search.LowerCase && !part->lowerCase) {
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
        if (i == 0)
            all = std::move(part->words);
        else
            AppendText(all, part->words);
    }
    return all;
}

void WriteOut(const std::string& bytes) {
    if (!bytes.empty() &&
        (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)) {
        throw FileProblem{"cannot write standard output: " + Reason(errno)};
    }
}

int Main(const CliOptions& o) {
    const bool showProgress = !o.quiet && ::isatty(STDERR_FILENO);
    std::signal(SIGINT, OnInterrupt);

    if (o.partial) {
        CollectedWords words;
        try {
            words = CollectTexts(o);
        } catch (const Interrupted&) {
            std::fputs("zerkalon-cli: interrupted, nothing written\n", stderr);
            return kExitInterrupted;
        }
        const std::string part = PartFileText(words, o.search.LowerCase);
        if (o.output)
            WriteFile(*o.output, part);
        else
            WriteOut(part);
        return kExitCompleted;
    }

    // Inputs, all read before anything runs or is written.
    const std::string rulesPath = o.rules ? *o.rules : AppFile(kDefaultRulesName);
    const std::string dictPath = o.dict ? *o.dict : AppFile(kDefaultDictionaryName);
    // --encoding is for the user's files; the defaults beside the program
    // are in the program's own format whatever it says.
    const Encoding rulesEncoding = o.rules ? o.encoding : Encoding::Cp1251;
    const Encoding dictEncoding = o.dict ? o.encoding : Encoding::Cp1251;
    RulesTable rules;
    rules.Strings().SetText(ToProgramText(ReadAll(rulesPath), rulesEncoding, rulesPath));

    CollectedWords words;
    try {
        words = o.merge ? MergeParts(o) : CollectTexts(o);
    } catch (const Interrupted&) {
        std::fputs("zerkalon-cli: interrupted, nothing written\n", stderr);
        return kExitInterrupted;
    }

    std::string dictionary;
    if (o.search.UniqOnly || o.add) {
        bool missing = false;
        dictionary = ReadAll(dictPath, o.add ? &missing : nullptr);
        dictionary = ToProgramText(dictionary, dictEncoding, dictPath);
    }

    auto refuse = [](const StartRefusal& refusal) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(refusal.caption).c_str(), Utf8(refusal.text).c_str());
        return kExitUsage;
    };
    if (const auto refusal = CheckStart(rules.LineCount(), words.length)) return refuse(*refusal);

    // The run goes on from the text's distinct lines, one per line: the same
    // word list as from the whole text, whose repeats the run drops anyway.
    std::string text;
    text.reserve(words.words.LineBytes() + words.words.Count());
    words.words.ForEach([&text](std::string_view line) {
        text += line;
        text += '\n';
    });
    words = CollectedWords();

    // The run reads the dictionary only to drop the words it holds.
    CliHost host(std::move(text), o.search.UniqOnly ? dictionary : std::string(), o.search, RuleRowsOf(rules),
                 showProgress);
    const RunOutcome outcome = SearchRun(host).Execute();
    host.ClearProgress();
    if (outcome == RunOutcome::Failed) return kExitRunError;
    if (outcome == RunOutcome::Aborted) {
        std::fputs("zerkalon-cli: interrupted, nothing written\n", stderr);
        return kExitInterrupted;
    }

    // The results as the search page would hold them.
    std::string results;
    const bool crlf = o.output || o.crlf;
    for (const std::string& w : host.Words()) {
        results += w;
        results += crlf ? "\r\n" : "\n";
    }
    results = FromProgramText(results, o.encoding);
    if (o.output)
        WriteFile(*o.output, results);
    else
        WriteOut(results);

    if (o.add) {
        // "Занести в словарь" on the texts the two areas would hold, then the
        // dictionary save. The merge leaves the tidy form the save's tidying
        // would make, so that step has nothing left to do.
        std::string found;
        for (const std::string& w : host.Words()) {
            found += w;
            found += "\r\n";
        }
        std::string merged = MergedDictionaryText(NormalizeMemoText(dictionary), NormalizeMemoText(found));
        std::string().swap(dictionary);
        if (merged.size() > kMemoCapacity) throw EMemoCapacityError();  // as the area would refuse it
        if (dictEncoding == Encoding::Utf8) merged = Cp1251ToUtf8(merged);
        WriteFile(dictPath, merged);
    }
    if (showProgress && !host.Summary().empty()) std::fprintf(stderr, "%s\n", Utf8(host.Summary()).c_str());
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
