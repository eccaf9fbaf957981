/*
 * Lints a set of files for look-alike findings and either lists the findings or rewrites the files
 * with them fixed. LintFiles drives both modes from one walk over the paths. When listing, it
 * first gathers the files, then LintInOrder reads and lints them on several threads and hands the
 * reports back in file order to the calling thread, which prints them. When fixing, FixFile
 * handles one file at a time during the walk, printing a diff or saving through WriteFixed. Both
 * modes gather their outcome in a LintTally, from which the exit code is chosen, and both poll
 * TerminalProgress::interrupted between files.
 */
#include "cli/lint_command.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "cli/lint_files.h"
#include "cli/terminal_progress.h"
#include "storage/cp1251_utf8.h"
#include "storage/encoding_detection.h"
#include "storage/file_io.h"
#include "storage/file_lock.h"
#include "storage/file_stamp.h"
#include "storage/safe_save.h"

namespace zerkalon::cli {
namespace {

// The longest value, -9223372036854775808, takes exactly 20 characters; to_chars writes no
// terminating zero, so none needs room.
void AppendNumber(std::string& out, std::int64_t n) {
    char number[20];
    out.append(number, std::to_chars(number, number + sizeof number, n).ptr);
}

// A JSON string: the escapes JSON requires; bytes that are no UTF-8 (a file
// name may hold them) become U+FFFD.
void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    const std::string valid = IsValidUtf8(s) ? std::string(s) : Cp1251ToUtf8(Utf8ToCp1251(s));
    for (char c : valid) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char u[8];
                    std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += u;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

// A field of a tab-separated line: tabs, line ends and backslashes escaped.
void AppendTsvField(std::string& out, std::string_view s) {
    // The backslash is escaped too, so that a reader can tell a real tab (written \t) from a
    // backslash followed by the letter t (written \\t).
    for (char c : s) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
}

std::string ShownName(const std::string& path) { return path == "-" ? "(standard input)" : path; }

// Told only builds the message, so code running on a worker thread can store it in its report and
// have it printed in file order; Tell prints at once.
std::string Told(const std::string& message) { return "zerkalon-cli: " + message + "\n"; }
void Tell(const std::string& message) { std::fputs(Told(message).c_str(), stderr); }

// kNotRegularFile travels in the same int as errno values, so it is told apart before strerror
// sees it.
std::string Reason(int err) {
    return err == kNotRegularFile ? std::string("not a regular file") : err ? std::strerror(err) : "unknown error";
}

// What a lint has done so far.
struct LintTally {
    // When listing, set by any finding; when fixing, only once a file was saved or its diff
    // printed.
    bool found = false;
    // Outranks `found` in the exit code.
    bool failed = false;
    std::int64_t files = 0;  // files fixed (or to be fixed)
    // Words in the files counted above; stays 0 when findings are only listed.
    std::int64_t words = 0;
};

// A file read for a lint, or why not: nothing when it could not be read
// (`failed`, and the message added to `told`) or was skipped (binary).
std::optional<LintedText> ReadForLint(const LintFile& file, const LintOptions& options, bool& failed,
                                      std::string& told) {
    // Only a file marked `named` may be something other than a regular file, such as a pipe.
    FileRead read =
        file.path == "-" ? ReadWholeDescriptor(STDIN_FILENO) : ReadWholeFile(file.path, {.regularOnly = !file.named});
    if (read.error != 0) {
        told += Told("cannot read '" + ShownName(file.path) + "': " + Reason(read.error));
        failed = true;
        return std::nullopt;
    }
    // A text with no letters beyond ASCII reads the same in every
    // encoding; fixed, it takes UTF-8.
    const Encoding encoding = options.encoding ? *options.encoding : DetectEncoding(read.bytes, Encoding::Utf8);
    // Must come before the bytes are moved into the LintedText. A binary file leaves `failed` and
    // `told` alone, so skipping it does not change the exit code.
    if (IsBinary(read.bytes, encoding)) return std::nullopt;
    LintedText text(std::move(read.bytes), encoding);
    if (!text.Readable()) {
        told +=
            Told("cannot read '" + ShownName(file.path) + "': it is not valid " + std::string(EncodingName(encoding)));
        failed = true;
        return std::nullopt;
    }
    return text;
}

// One file's findings, as lines of the format, and what went wrong with it.
struct FileReport {
    std::string lines;
    std::string told;  // for standard error
    bool found = false;
    bool failed = false;
};

// Runs on several threads at once: it writes nothing but its own report and shares the linter as
// const. Exceptions become a failed report, because one leaving a worker's thread function would
// end the whole program. Findings formatted before the exception stay in the report.
FileReport LintOneFile(const LintFile& file, const LintOptions& options, const LookAlikeLinter& linter) {
    FileReport r;
    try {
        std::optional<LintedText> text = ReadForLint(file, options, r.failed, r.told);
        if (!text) return r;
        text->Lint(linter);
        r.found = !text->Findings().empty();
        const std::string name = ShownName(file.path);
        for (const TextFinding& f : text->Findings())
            r.lines += FindingLine(options.format, name, *text, f, options.lineEnd);
    } catch (const std::exception& e) {
        r.told += Told("cannot lint '" + ShownName(file.path) + "': " + e.what());
        r.failed = true;
    }
    return r;
}

// Lints the files on a thread per core and hands their reports to `take`
// in the files' order, each as soon as it and those before it are done.
// Stops early (false) when interrupted.
bool LintInOrder(const std::vector<LintFile>& files, const LintOptions& options, const LookAlikeLinter& linter,
                 const std::function<void(FileReport&)>& take) {
    // Sized once and never resized, so a report's place stays put while threads fill others. Both
    // vectors are touched only under `mutex` while workers run.
    std::vector<FileReport> reports(files.size());
    std::vector<char> done(files.size(), 0);
    std::mutex mutex;
    std::condition_variable ready;
    // The next file nobody has claimed. The atomic increment gives an index to one thread only;
    // the value may run past the number of files, so whoever takes an index must check it.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        // `stop` is tested first, so a stopping worker claims no further file. One that breaks off
        // on an interrupt leaves its claimed file undone for good; the collecting loop copes by
        // testing the interrupt as well.
        for (std::size_t k; !stop && (k = next++) < files.size();) {
            if (TerminalProgress::interrupted) break;
            FileReport r = LintOneFile(files[k], options, linter);
            const std::lock_guard lock(mutex);
            reports[k] = std::move(r);
            done[k] = 1;
            ready.notify_all();
        }
        // Wakes the collecting thread, which may be waiting for a file this worker gave up. Taking
        // the mutex keeps the notification from falling between that thread's test of the
        // interrupt and its wait, where it would be lost.
        const std::lock_guard lock(mutex);
        ready.notify_all();
    };
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1, and 16
    // cores become 8.
    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> workers;
    // Joins the workers on every way out, including the early return and an exception from `take`;
    // destroying a joinable std::thread would end the program. Declared after the state the
    // workers use, so it is destroyed first, while that state still exists. Setting `stop` lets
    // workers quit after their current file.
    struct Joiner {
        std::vector<std::thread>& workers;
        std::atomic<bool>& stop;
        ~Joiner() {
            stop = true;
            for (std::thread& w : workers) w.join();
        }
    } joiner{workers, stop};
    // Counting starts at 1 because the calling thread lints too: 8 threads and 3 files start 2
    // workers, and a single file starts none.
    for (unsigned k = 1; k < threads && k < files.size(); ++k) workers.emplace_back(work);
    // This thread takes the reports in order, and lints too while none is due.
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::unique_lock lock(mutex);
        while (!done[k]) {
            if (TerminalProgress::interrupted) return false;
            if (next < files.size()) {
                lock.unlock();
                // A worker may have claimed the last file since the test above, so the index is
                // checked again. The lock is off during the lint so that workers can store their
                // reports; afterwards done[k] is tested anew, as the file just linted may be k
                // itself.
                const std::size_t mine = next++;
                if (mine < files.size()) {
                    FileReport r = LintOneFile(files[mine], options, linter);
                    lock.lock();
                    reports[mine] = std::move(r);
                    done[mine] = 1;
                    continue;
                }
                lock.lock();
                continue;
            }
            // Here all files are claimed, so file k is with a worker that will notify when it
            // finishes or gives up. The surrounding loop also absorbs spurious wake-ups.
            ready.wait(lock);
        }
        // Moved out under the lock and handed over without it, so slow output does not hold up the
        // workers.
        FileReport r = std::move(reports[k]);
        lock.unlock();
        take(r);
    }
    return true;
}

// Rewrites a file with its findings fixed, through the safe save; refuses
// when the file changed since it was read (`stamp`).
bool WriteFixed(const std::string& path, const std::optional<FileStamp>& stamp, const std::string& bytes) {
    // Writing would bury the question of which content is the right one.
    if (const std::vector<std::string> backups = InterruptedSaveBackups(path); !backups.empty()) {
        Tell("cannot fix '" + path + "': an interrupted save left its earlier content in '" + backups.front() +
             "'; run zerkalon-cli --recover or --discard-backup on it first (the file is unchanged)");
        return false;
    }
    try {
        // Held across both the comparison and the save, so programs taking the same lock cannot
        // write in between.
        const FolderLock lock(path);
        if (StampOf(path) != stamp) {
            Tell("'" + path + "' changed while it was being fixed; it was left as it is");
            return false;
        }
        SaveFile(path, bytes);
        return true;
    } catch (const std::exception& e) {
        const std::string cause = CauseText(e);
        Tell("cannot write '" + path + "': " + (cause.empty() ? std::string(e.what()) : cause) +
             " (the file is unchanged)");
        return false;
    }
}

std::string Plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One file under --fix: rewritten, or its diff printed.
void FixFile(const LintFile& file, const LintOptions& options, const LookAlikeLinter& linter, const OutputSink& out,
             LintTally& tally) {
    if (file.path == "-") {
        Tell("cannot fix standard input: name the file");
        tally.failed = true;
        return;
    }
    // stat follows links, so a link to a regular file passes. A failed stat or a folder goes on to
    // ReadForLint, whose read decides what is reported.
    struct stat st {};
    if (::stat(file.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        Tell("cannot fix '" + file.path + "': not a regular file");
        tally.failed = true;
        return;
    }
    // Taken before the read: a change made while the file is being read then also shows in
    // WriteFixed. Taken afterwards, it would match the new content and let the save overwrite it.
    const std::optional<FileStamp> stamp = StampOf(file.path);
    std::string told;
    std::optional<LintedText> text = ReadForLint(file, options, tally.failed, told);
    std::fputs(told.c_str(), stderr);
    if (!text) return;
    text->Lint(linter);
    const std::size_t words = text->Findings().size();
    if (words == 0) return;
    // Tested before the dry run too, so no diff is shown for a file that could not be fixed.
    const std::optional<std::string> fixed = text->FixedBytes();
    if (!fixed) {
        Tell("cannot fix '" + file.path + "': written back in " + std::string(EncodingName(text->TextEncoding())) +
             " it would not keep its other bytes (an invalid piece, or a fixed letter the encoding lacks); the file "
             "is unchanged");
        tally.failed = true;
        return;
    }
    if (options.dryRun) {
        // The diff is in UTF-8 whatever the file's encoding, and nothing is written.
        out(UnifiedDiff(file.path, text->Utf8Text(), text->FixedUtf8Text()));
    } else {
        if (!WriteFixed(file.path, stamp, *fixed)) {
            tally.failed = true;
            return;
        }
        if (!options.quiet)
            out(file.path + ": " + Plural(static_cast<std::int64_t>(words), "word", "words") + " fixed" +
                std::string(options.lineEnd));
    }
    // Reached only after a printed diff or a successful save, so a failed file is never counted,
    // while a dry run counts the files it would fix.
    tally.found = true;
    ++tally.files;
    tally.words += static_cast<std::int64_t>(words);
}

}  // namespace

// Gnu gives NAME:LINE:COLUMN: WORD -> FIXED with the fields as they are; Tsv gives seven escaped
// or plain fields; Json gives one object per finding with no array around them, so lines from many
// files can simply follow one another.
std::string FindingLine(LintFormat format, std::string_view name, const LintedText& text, const TextFinding& f,
                        std::string_view lineEnd) {
    std::string line;
    const std::string word = text.Word(f), fixed = LintedText::Fixed(f);
    switch (format) {
        case LintFormat::Gnu:
            line += name;
            line += ':';
            AppendNumber(line, f.line);
            line += ':';
            AppendNumber(line, f.column);
            line += ": ";
            line += word;
            line += " -> ";
            line += fixed;
            break;
        case LintFormat::Tsv:
            AppendTsvField(line, name);
            line += '\t';
            AppendNumber(line, f.line);
            line += '\t';
            AppendNumber(line, f.column);
            line += '\t';
            AppendTsvField(line, word);
            line += '\t';
            AppendTsvField(line, fixed);
            line += '\t';
            line += NameOf(f.direction);
            line += '\t';
            line += NameOf(f.rule);
            break;
        case LintFormat::Json:
            line += "{\"file\":";
            AppendJsonString(line, name);
            line += ",\"line\":";
            AppendNumber(line, f.line);
            line += ",\"column\":";
            AppendNumber(line, f.column);
            line += ",\"word\":";
            AppendJsonString(line, word);
            line += ",\"fixed\":";
            AppendJsonString(line, fixed);
            line += ",\"direction\":\"";
            line += NameOf(f.direction);
            line += "\",\"rule\":\"";
            line += NameOf(f.rule);
            line += "\"}";
            break;
    }
    line += lineEnd;
    return line;
}

// Compares line k of one text with line k of the other, with no search for moved, added or removed
// lines.
std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after) {
    // Lines with their LF; the fixes change no line end, so both texts have
    // the same lines.
    auto lines = [](std::string_view text) {
        std::vector<std::string_view> out;
        for (std::size_t at = 0; at < text.size();) {
            // For a last line without LF, find returns npos, and the min brings it down to the
            // last index: in "ab\ncd" the lines end at 3 and 5. Adding 1 to npos itself would wrap
            // to 0 and the loop would never advance. The size is at least 1 here, so subtracting 1
            // cannot wrap.
            const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
            out.push_back(text.substr(at, end - at));
            at = end;
        }
        return out;
    };
    const std::vector<std::string_view> a = lines(before), b = lines(after);
    // Without equal line counts the pairing by index means nothing, so the result is empty.
    if (a.size() != b.size()) return {};
    constexpr std::size_t kContext = 3;
    std::string out = "--- " + std::string(name) + "\n+++ " + std::string(name) + "\n";
    auto put = [&out](char sign, std::string_view line) {
        out += sign;
        out += line;
        if (!line.ends_with('\n')) out += "\n\\ No newline at end of file\n";
    };
    std::size_t k = 0;
    while (k < a.size()) {
        if (a[k] == b[k]) {
            ++k;
            continue;
        }
        // A hunk: from the context before this change to the context after
        // the last change that lies within twice the context of another.
        const std::size_t first = k > kContext ? k - kContext : 0;
        std::size_t last = k;  // the last changed line
        for (std::size_t j = k + 1; j < a.size() && j <= last + 2 * kContext; ++j)
            if (a[j] != b[j]) last = j;
        const std::size_t end = std::min(a.size(), last + 1 + kContext);
        // Both sides have the same start and length because no line is added or removed; the
        // example of 10 and 16 gives "@@ -8,13 +8,13 @@" in a text long enough.
        out += "@@ -" + std::to_string(first + 1) + "," + std::to_string(end - first) + " +" +
               std::to_string(first + 1) + "," + std::to_string(end - first) + " @@\n";
        for (std::size_t j = first; j < end;) {
            if (a[j] == b[j]) {
                put(' ', a[j++]);
                continue;
            }
            // Neighbouring changed lines go out as one block, the old ones first and then the new
            // ones.
            std::size_t run = j;
            while (run < end && a[run] != b[run]) ++run;
            for (std::size_t r = j; r < run; ++r) put('-', a[r]);
            for (std::size_t r = j; r < run; ++r) put('+', b[r]);
            j = run;
        }
        // No change is skipped: one within the trailing context would have moved `last` on.
        k = end;
    }
    return out;
}

int LintFiles(const std::vector<std::string>& paths, const LintOptions& options, const LookAlikeLinter& linter,
              const OutputSink& out) {
    LintTally tally;
    bool interrupted = false;
    std::vector<LintFile> files;
    ForEachLintFile(
        paths, options.recursive,
        [&](const LintFile& file) {
            // Remembered in `interrupted`, so that an interrupted walk does not go on to list the
            // files gathered so far.
            if (TerminalProgress::interrupted) {
                interrupted = true;
                return false;
            }
            // Fixed one after another as found; found, they are listed in
            // parallel below.
            if (options.fix)
                FixFile(file, options, linter, out, tally);
            else
                files.push_back(file);
            return true;
        },
        [&](const std::string& message) {
            Tell(message);
            tally.failed = true;
        });
    if (!interrupted && !options.fix) {
        interrupted = !LintInOrder(files, options, linter, [&](FileReport& r) {
            // Runs on the calling thread, one report at a time, so the tally needs no lock; a
            // file's messages go out before its findings.
            std::fputs(r.told.c_str(), stderr);
            tally.failed |= r.failed;
            tally.found |= r.found;
            if (!r.lines.empty()) out(r.lines);
        });
    }
    // Printed after an interrupt as well, for the files already saved; left out of a dry run,
    // whose output is the diffs alone.
    if (options.fix && !options.dryRun && !options.quiet && tally.files > 0) {
        out(Plural(tally.words, "word", "words") + " fixed in " + Plural(tally.files, "file", "files") +
            std::string(options.lineEnd));
    }
    // An interrupt outranks a failure, and a failure outranks findings: a run with both an
    // unreadable file and findings returns kLintError.
    if (interrupted) {
        Tell(options.fix && !options.dryRun
                 ? "interrupted: " + Plural(tally.files, "file was", "files were") + " fixed before, no other changed"
                 : std::string("interrupted"));
        return 130;
    }
    if (tally.failed) return kLintError;
    return tally.found ? kLintFound : kLintClean;
}

}  // namespace zerkalon::cli
