#include "cli_app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app_dir.h"
#include "cli_options.h"
#include "commands.h"
#include "cp1251_utf8.h"
#include "data_files.h"
#include "encoding_detection.h"
#include "errors.h"
#include "file_encodings.h"
#include "file_io.h"
#include "file_lock.h"
#include "rules_table.h"
#include "run_texts.h"
#include "safe_save.h"
#include "search_run.h"
#include "text_area.h"
#include "terminal_progress.h"
#include "text_encodings.h"
#include "text_files.h"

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

void WriteFile(const std::string& path, const std::string& bytes) {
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
    try {
        CheckSavable(path);
    } catch (const Error& e) {
        throw FileProblem{"cannot write '" + path + "': " + CauseText(e) + " (nothing was written)"};
    }
}

// A rules or dictionary file as the program works on it.
LoadedData ReadDataFileAt(const std::string& path, const std::string& bytes) {
    try {
        LoadedData text = DecodeDataFile(path, bytes);
        // A rules or dictionary file is read as lines of text, which a NUL
        // would cut: saved back, the rest would be lost.
        if (text.working.find('\0') != std::string::npos)
            throw FileProblem{"cannot read '" + path +
                              "': it holds a NUL character, so it is no text file; nothing was written"};
        return text;
    } catch (const EEncodingError&) {
        throw FileProblem{"cannot read '" + path + "': it is not valid " +
                          std::string(EncodingName(DetectEncoding(bytes))) +
                          ", or holds characters that Windows-1251 lacks"};
    }
}

std::string Utf8(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

extern "C" void OnInterrupt(int) { TerminalProgress::interrupted = 1; }

int Main(const CliOptions& o) {
    const bool showProgress = !o.quiet && ::isatty(STDERR_FILENO);

    // Inputs, all read before anything runs or is written.
    const std::string rulesPath = o.rules ? *o.rules : AppFile(kDefaultRulesName);
    const std::string dictPath = o.dict ? *o.dict : AppFile(kDefaultDictionaryName);
    // --encoding names the source text's encoding; the rules and the
    // dictionary are always read in the encoding they show.
    RulesTable rules;
    rules.Strings().SetText(ReadDataFileAt(rulesPath, ReadAll(rulesPath)).working);

    ReadText source = ReadSourceText(ReadAll(o.text), o.encoding);
    std::string text = std::move(source.working);
    // A text area holds the text up to its first NUL byte.
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);

    // A new dictionary file is written in Windows-1251, which other tools read.
    LoadedData dictionary{{}, kNewDataFormat};
    if (o.search.UniqOnly || o.add) {
        bool missing = false;
        const std::string bytes = ReadAll(dictPath, o.add ? &missing : nullptr);
        if (!missing) dictionary = ReadDataFileAt(dictPath, bytes);
    }
    // Exit status 2 promises that nothing was written: every output is
    // checked before the first is written.
    if (o.output) CheckWritable(*o.output);
    if (o.add) CheckWritable(dictPath);

    if (const auto problem = CheckStart(rules.LineCount(), text.size())) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(StartRefusalCaption()).c_str(),
                     Utf8(StartRefusalText(*problem)).c_str());
        return kExitUsage;
    }

    std::signal(SIGINT, OnInterrupt);
    TerminalProgress progress(showProgress);
    const SearchResult result =
        RunSearch(SearchInput{std::move(text), RuleRowsOf(rules), dictionary.working, o.search}, progress);
    progress.Clear();
    if (result.end == SearchEnd::Failed) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(FailureCaption()).c_str(),
                     Utf8(FailureMessage(*result.failure)).c_str());
        return kExitRunError;
    }
    if (result.end == SearchEnd::Stopped) {
        std::fputs("zerkalon-cli: interrupted, nothing written\n", stderr);
        return kExitInterrupted;
    }

    // The results as the search page would hold them.
    std::string results;
    const bool crlf = o.output || o.crlf;
    for (const std::string& w : result.words) {
        results += w;
        results += crlf ? "\r\n" : "\n";
    }
    // The words in the text's encoding; nothing at all when there are none.
    if (!results.empty()) {
        EncodedText encoded = FromWorkingText(results, source.encoding);
        if (!encoded.exact) {
            std::fprintf(stderr, "zerkalon-cli: %s lacks some characters of the words; they are written as '?'\n",
                         std::string(EncodingName(source.encoding)).c_str());
        }
        results = std::move(encoded.bytes);
    }
    if (o.output) {
        WriteFile(*o.output, results);
    } else if (!results.empty() &&
               (std::fwrite(results.data(), 1, results.size(), stdout) != results.size() || std::fflush(stdout) != 0)) {
        throw FileProblem{"cannot write standard output: " + Reason(errno)};
    }

    if (o.add) {
        // "Занести в словарь", then the dictionary save, under the lock every
        // writer takes and into the dictionary as it is now: words another
        // program added since the start are kept.
        const FolderLock lock(dictPath);
        bool missing = false;
        const std::string now = ReadAll(dictPath, &missing);
        dictionary = missing ? LoadedData{{}, kNewDataFormat} : ReadDataFileAt(dictPath, now);
        std::string found;
        for (const std::string& w : result.words) {
            found += w;
            found += "\r\n";
        }
        const std::string merged = app::TidiedDictionary(
            app::MergedDictionary(NormalizeMemoText(dictionary.working), NormalizeMemoText(found)));
        std::string bytes;
        try {
            bytes = EncodeDataFile(dictPath, merged, dictionary.format.encoding);
        } catch (const EEncodingError&) {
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
        CheckAddTarget(o);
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
