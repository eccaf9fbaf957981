/*
 * Moves bytes between files, the standard streams and the program's modes, and turns failures into
 * FileProblem messages that name the file or stream and the cause. On the way in, ReadAll fetches
 * raw bytes within a bound and ReadDataFileAt decodes bytes already fetched. On the way out, both
 * WriteFile forms end in one guarded SaveFile call, and CheckWritable applies the same guard
 * without saving. A backup left by an interrupted save only causes a warning on reading, but
 * blocks writing.
 */
#include "cli/cli_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <unistd.h>
#include <vector>

#include "cli/cli_app.h"
#include "cli/terminal_progress.h"
#include "storage/cp1251_utf8.h"
#include "storage/encoding_detection.h"
#include "storage/errors.h"
#include "storage/file_io.h"
#include "storage/file_lock.h"
#include "storage/safe_save.h"

namespace zerkalon::cli {
namespace {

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

// "at byte offset 17" / "at byte offsets 17, 230, ..." for a warning.
std::string OffsetsText(const InvalidPieces& invalid) {
    std::string text = invalid.offsets.size() == 1 ? "at byte offset " : "at byte offsets ";
    for (std::size_t k = 0; k < invalid.offsets.size(); ++k) {
        if (k > 0) text += ", ";
        text += std::to_string(invalid.offsets[k]);
    }
    // The list may hold fewer offsets than there are pieces: a count of 3 with offsets 17 and 230
    // gives "at byte offsets 17, 230, ...".
    if (invalid.count > invalid.offsets.size()) text += ", ...";
    return text;
}

}  // namespace

std::string Reason(int err) { return err ? std::strerror(err) : "unknown error"; }

std::string ShownName(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

[[noreturn]] void ThrowReadProblem(const std::string& path, int error, const ReadBound& bound) {
    // An unbounded read has a null kind and limit, which must not be joined into a string, so its
    // EFBIG falls through to the plain message.
    if (error == EFBIG && bound.kind)
        throw FileProblem{"cannot read '" + ShownName(path) + "': it is larger than " + bound.kind + " may be (" +
                          bound.limit + ")"};
    throw FileProblem{"cannot read '" + ShownName(path) + "': " + Reason(error)};
}

std::string ReadAll(const std::string& path, const ReadBound& bound, bool* missing) {
    const ReadLimits limits{.maxBytes = bound.bytes, .refuseLarger = bound.kind != nullptr};
    FileRead read = path == "-" ? ReadWholeDescriptor(STDIN_FILENO, limits) : ReadWholeFile(path, limits);
    // Only ENOENT counts as missing, and the flag is never cleared here, so the caller sets it to
    // false first.
    if (read.error == ENOENT && missing) {
        *missing = true;
        return {};
    }
    if (read.error != 0) ThrowReadProblem(path, read.error, bound);
    // The bytes are a member of a local, which a plain return would copy; the move avoids doubling
    // a large file in memory.
    return std::move(read.bytes);
}

void WarnOfInterruptedSaves(const std::string& path) {
    static std::set<std::string> warned;
    // The insert fails for a name already in the set, which ends the repeat call; names are
    // compared as spelled.
    if (path == "-" || !warned.insert(path).second) return;
    for (const std::string& backup : InterruptedSaveBackups(path))
        std::fprintf(stderr, "zerkalon-cli: warning: an interrupted save of '%s' left its earlier content in '%s'\n",
                     path.c_str(), backup.c_str());
}

void WriteFile(const std::string& path, std::string_view bytes) {
    // Only a view is captured, so the caller's bytes must stay alive until the save returns.
    WriteFile(path, [bytes](const ContentWriter& write) { write(bytes); });
}

void WriteFile(const std::string& path, const ContentPieces& content) {
    RefuseInterruptedSaves(path);
    try {
        SaveFile(path, content);
    } catch (const LockWaitCancelled&) {
        // Stands before the StorageError handler so that a cancelled wait reaches the caller as
        // itself and not as a file problem.
        throw;
    } catch (const StorageError& e) {
        // An empty cause would leave the message without a reason, so the exception's own text
        // takes its place.
        const std::string cause = CauseText(e);
        throw FileProblem{"cannot write '" + path + "': " + (cause.empty() ? std::string(e.what()) : cause) +
                          " (the file is unchanged)"};
    }
}

void CheckWritable(const std::string& path) {
    RefuseInterruptedSaves(path);
    try {
        CheckSavable(path);
    } catch (const StorageError& e) {
        throw FileProblem{"cannot write '" + path + "': " + CauseText(e) + " (nothing was written)"};
    }
}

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
        // The decoding failed without a result to ask, so the encoding is detected again from the
        // same bytes to name it.
        throw FileProblem{"cannot read '" + path + "': it is not valid " +
                          std::string(EncodingName(DetectEncoding(bytes))) +
                          ", or holds characters that Windows-1251 lacks"};
    }
}

std::string Utf8(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

void WarnOfInvalidPieces(const std::string& shownName, Encoding encoding, const InvalidPieces& invalid,
                         const char* fate) {
    if (invalid.count == 0) return;
    std::fprintf(stderr, "zerkalon-cli: warning: '%s' holds %zu piece%s that %s not valid %s, %s; %s\n",
                 shownName.c_str(), invalid.count, invalid.count == 1 ? "" : "s", invalid.count == 1 ? "is" : "are",
                 std::string(EncodingName(encoding)).c_str(), OffsetsText(invalid).c_str(), fate);
}

extern "C" void OnInterrupt(int) { TerminalProgress::interrupted = 1; }

void WriteOut(std::string_view bytes) {
    // Flushing at once makes a full disk or closed pipe show up here, while errno still tells why,
    // and not at exit.
    if (!bytes.empty() &&
        (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)) {
        throw FileProblem{"cannot write standard output: " + Reason(errno)};
    }
}

int Interruption() {
    std::fputs("zerkalon-cli: interrupted, nothing written\n", stderr);
    return kExitInterrupted;
}

}  // namespace zerkalon::cli
