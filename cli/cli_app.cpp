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
#include "errors.h"
#include "file_io.h"
#include "rules_table.h"
#include "run_texts.h"
#include "search_run.h"
#include "text_area.h"
#include "terminal_progress.h"
#include "text_encodings.h"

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
    if (!Utf8ToCp1251Exact(in, out) || out.find(kForeignCharacter) != std::string::npos) {
        throw FileProblem{"cannot read '" + path + "': it is not UTF-8, or holds characters that Windows-1251 lacks"};
    }
    return out;
}

std::string FromProgramText(const std::string& cp1251, Encoding encoding) {
    return encoding == Encoding::Utf8 ? Cp1251ToUtf8(cp1251) : cp1251;
}

std::string Utf8(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

extern "C" void OnInterrupt(int) { TerminalProgress::interrupted = 1; }

int Main(const CliOptions& o) {
    const bool showProgress = !o.quiet && ::isatty(STDERR_FILENO);

    // Inputs, all read before anything runs or is written.
    const std::string rulesPath = o.rules ? *o.rules : AppFile(kDefaultRulesName);
    const std::string dictPath = o.dict ? *o.dict : AppFile(kDefaultDictionaryName);
    // --encoding is for the user's files; the defaults beside the program
    // are in the program's own format whatever it says.
    const Encoding rulesEncoding = o.rules ? o.encoding : Encoding::Cp1251;
    const Encoding dictEncoding = o.dict ? o.encoding : Encoding::Cp1251;
    RulesTable rules;
    rules.Strings().SetText(ToProgramText(ReadAll(rulesPath), rulesEncoding, rulesPath));

    std::string text = ReadAll(o.text);
    if (o.encoding == Encoding::Utf8) text = ToWorkingText(text, zerkalon::Encoding::Utf8);
    // A text area holds the text up to its first NUL byte.
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);

    std::string dictionary;
    if (o.search.UniqOnly || o.add) {
        bool missing = false;
        dictionary = ReadAll(dictPath, o.add ? &missing : nullptr);
        dictionary = ToProgramText(dictionary, dictEncoding, dictPath);
    }

    if (const auto problem = CheckStart(rules.LineCount(), text.size())) {
        std::fprintf(stderr, "zerkalon-cli: %s: %s\n", Utf8(StartRefusalCaption()).c_str(),
                     Utf8(StartRefusalText(*problem)).c_str());
        return kExitUsage;
    }

    std::signal(SIGINT, OnInterrupt);
    TerminalProgress progress(showProgress);
    const SearchResult result =
        RunSearch(SearchInput{std::move(text), RuleRowsOf(rules), dictionary, o.search}, progress);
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
    results = FromProgramText(results, o.encoding);
    if (o.output) {
        WriteFile(*o.output, results);
    } else if (!results.empty() &&
               (std::fwrite(results.data(), 1, results.size(), stdout) != results.size() || std::fflush(stdout) != 0)) {
        throw FileProblem{"cannot write standard output: " + Reason(errno)};
    }

    if (o.add) {
        // "Занести в словарь", then the dictionary save.
        std::string found;
        for (const std::string& w : result.words) {
            found += w;
            found += "\r\n";
        }
        const std::string merged =
            app::TidiedDictionary(app::MergedDictionary(NormalizeMemoText(dictionary), NormalizeMemoText(found)));
        WriteFile(dictPath, FromProgramText(merged, dictEncoding));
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
