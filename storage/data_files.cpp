#include "data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "collation.h"
#include "errors.h"
#include "file_lock.h"
#include "minimize_name.h"
#include "rules_table.h"
#include "safe_save.h"
#include "settings.h"
#include "text_area.h"
#include "word_list.h"

namespace zerkalon {
namespace {

const FileDialogSetup kDictionaryDialog{"zkw", "*.zkw", "*.zkw"};
const FileDialogSetup kRulesDialog{"zkp", "*.zkp", "*.zkp"};
const FileDialogSetup kTextDialog{"txt", "*.txt", "*.txt"};

// The file to load at start-up, or "" when neither exists.
std::string StartUpChoice(const std::string& configured, const std::string& defaultPath) {
    if (IsExistingFile(configured)) return configured;
    if (IsExistingFile(defaultPath)) return defaultPath;
    return {};
}

// The lines of `text` when they already stand in strict order, none empty:
// the usual dictionary, as this program saves it. Nothing otherwise.
std::optional<std::vector<std::string_view>> LinesInStrictOrder(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> lines;
    bool ordered = true;
    ForEachTextLine(text, [&](std::string_view line) {
        if (!ordered) return;
        ordered = !line.empty() && (lines.empty() || CompareStrings(lines.back(), line) < 0);
        lines.push_back(line);
    });
    if (!ordered) return std::nullopt;
    return lines;
}

std::string JoinLines(const std::vector<std::string_view>& lines) {
    std::size_t size = 0;
    for (std::string_view l : lines) size += l.size() + 2;
    std::string text;
    text.reserve(size);
    for (std::string_view l : lines) {
        text += l;
        text += "\r\n";
    }
    return text;
}

// The lines of `text` through a sorted list, without the empty line. A text
// in order already is that list's text as it stands (a large dictionary
// need not be sorted again).
std::string SortedWords(std::string_view text) {
    if (const auto lines = LinesInStrictOrder(text)) return JoinLines(*lines);
    WordList list;
    list.SetSorted(true);
    list.SetText(text);
    if (list.Count() != 0 && list.Get(0).empty()) list.Delete(0);
    return list.Text();
}

// After a dialog command succeeded: remember the file, then show it.
void Remember(const std::string& appDir, std::string_view key, const std::string& path, PathLabel& label) {
    StoreFilePath(appDir, key, path);
    label.SetCaption(MinimizeName(path, label.Width(), [&label](std::string_view t) { return label.TextWidth(t); }));
}

}  // namespace

bool IsExistingFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void StartUpLoadRules(RulesGrid& grid, PathLabel& label, const std::string& configured,
                      const std::string& defaultPath) {
    const std::string path = StartUpChoice(configured, defaultPath);
    if (path.empty()) {
        label.SetCaption(kFileNotFound);
        return;
    }
    LoadRulesFile(grid.Table(), path);
    grid.Refresh();
    label.SetCaption(path);
}

void StartUpLoadDictionary(TextArea& memo, PathLabel& label, const std::string& configured,
                           const std::string& defaultPath) {
    const std::string path = StartUpChoice(configured, defaultPath);
    if (path.empty()) {
        label.SetCaption(kFileNotFound);
        return;
    }
    LoadTextFile(memo, path);
    label.SetCaption(path);
}

std::string ReadMemoText(const std::string& path, std::size_t capacity) {
    // Non-blocking, so a FIFO with no writer is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw ReadOpenError(path, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw ReadOpenError(path, errno);
    if (S_ISDIR(st.st_mode)) throw ReadOpenError(path, EISDIR);
    if (!S_ISREG(st.st_mode)) throw ReadOpenError(path, kNotRegularFile);

    std::string raw;
    if (st.st_size > 0) raw.reserve(std::min(static_cast<std::size_t>(st.st_size), capacity + 1));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw ReadOpenError(path, errno);
        }
        if (n == 0) break;
        const auto got = static_cast<std::size_t>(n);
        if (const void* nul = std::memchr(buffer, '\0', got)) {
            raw.append(buffer, static_cast<std::size_t>(static_cast<const char*>(nul) - buffer));
            break;
        }
        raw.append(buffer, got);
        // Line breaks only grow when made CR LF: past the capacity now means
        // past it at the end.
        if (raw.size() > capacity) throw EMemoCapacityError();
    }
    return NormalizeMemoText(raw, capacity);
}

void LoadTextFile(TextArea& area, const std::string& path) { AssignText(area, ReadMemoText(path)); }

void SaveTextFile(const TextArea& area, const std::string& path) { SaveFile(path, area.Text()); }

void LoadRulesFile(RulesTable& table, const std::string& path) {
    table.Strings().SetText(ReadRegularFile(path, kMemoCapacity));
}

void TidyDictionary(TextArea& memo1) { AssignText(memo1, SortedWords(memo1.Text())); }

std::string MergedDictionaryText(std::string_view dictionary, std::string_view foundWords) {
    const auto ordered = LinesInStrictOrder(dictionary);
    if (!ordered) {
        // The CR LF keeps the last dictionary line and the first found word apart.
        std::string joined(dictionary);
        joined += "\r\n";
        joined += foundWords;
        return SortedWords(joined);
    }
    // A dictionary in order takes the found words, themselves put in order,
    // in one merge; on equal words its own spelling stays, as through the
    // sorted list.
    const std::string foundText = SortedWords(foundWords);
    std::vector<std::string_view> found;
    ForEachTextLine(foundText, [&found](std::string_view line) { found.push_back(line); });
    std::vector<std::string_view> merged;
    merged.reserve(ordered->size() + found.size());
    auto d = ordered->begin();
    for (std::string_view f : found) {
        for (; d != ordered->end() && CompareStrings(*d, f) < 0; ++d) merged.push_back(*d);
        if (d == ordered->end() || CompareStrings(*d, f) != 0) merged.push_back(f);
    }
    merged.insert(merged.end(), d, ordered->end());
    return JoinLines(merged);
}

void MergeIntoDictionary(TextArea& memo1, const TextArea& memo2) {
    AssignText(memo1, MergedDictionaryText(memo1.Text(), memo2.Text()));
}

bool LoadDictionaryCommand(FileDialogs& dialogs, TextArea& memo1, PathLabel& dictPath, const std::string& appDir) {
    const auto path = dialogs.ChooseOpenPath(kDictionaryDialog);
    if (!path) return false;
    LoadTextFile(memo1, *path);
    Remember(appDir, kDictionaryKey, *path, dictPath);
    return true;
}

bool SaveDictionaryCommand(FileDialogs& dialogs, TextArea& memo1, PathLabel& dictPath, const std::string& appDir) {
    const auto path = dialogs.ChooseSavePath(kDictionaryDialog);
    if (!path) return false;
    TidyDictionary(memo1);
    SaveTextFile(memo1, *path);
    Remember(appDir, kDictionaryKey, *path, dictPath);
    return true;
}

bool LoadRulesCommand(FileDialogs& dialogs, RulesGrid& grid, PathLabel& rulPath, const std::string& appDir) {
    const auto path = dialogs.ChooseOpenPath(kRulesDialog);
    if (!path) return false;
    LoadRulesFile(grid.Table(), *path);
    grid.Refresh();
    Remember(appDir, kRulesKey, *path, rulPath);
    return true;
}

bool SaveRulesCommand(FileDialogs& dialogs, RulesGrid& grid, PathLabel& rulPath, const std::string& appDir) {
    const auto path = dialogs.ChooseSavePath(kRulesDialog);
    if (!path) return false;
    SaveFile(*path, grid.Table().Strings().Text());
    Remember(appDir, kRulesKey, *path, rulPath);
    return true;
}

bool LoadSourceTextCommand(FileDialogs& dialogs, TextArea& memo2, PathLabel& textPath) {
    const auto path = dialogs.ChooseOpenPath(kTextDialog);
    if (!path) return false;
    textPath.SetCaption(*path);
    LoadTextFile(memo2, *path);
    return true;
}

}  // namespace zerkalon
