#include "data_files.h"

#include <sys/stat.h>

#include "errors.h"
#include "file_io.h"
#include "minimize_name.h"
#include "rules_table.h"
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

// The lines of `text` through a sorted list, without the empty line.
std::string SortedWords(std::string_view text) {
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
    LoadRules(grid.Table(), path);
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
    // One byte past the capacity is enough to know the text is too large, so
    // a huge file never has to fit in memory.
    const std::string raw = ReadFileBytes(path, {.stopAtNul = true, .maxBytes = capacity + 1});
    // Line breaks only grow when made CR LF: past the capacity now means past
    // it at the end.
    if (raw.size() > capacity) throw EMemoCapacityError();
    return NormalizeMemoText(raw, capacity);
}

void LoadWordList(WordList& list, const std::string& path) { list.SetText(ReadFileBytes(path)); }

void SaveWordList(const WordList& list, const std::string& path) { WriteFileBytes(path, list.Text()); }

void LoadRules(RulesTable& rules, const std::string& path) { LoadWordList(rules.Strings(), path); }

void SaveRules(const RulesTable& rules, const std::string& path) { SaveWordList(rules.Strings(), path); }

void LoadTextFile(TextArea& area, const std::string& path) { AssignText(area, ReadMemoText(path)); }

void SaveTextFile(const TextArea& area, const std::string& path) { WriteFileBytes(path, area.Text()); }

void TidyDictionary(TextArea& memo1) { AssignText(memo1, SortedWords(memo1.Text())); }

void MergeIntoDictionary(TextArea& memo1, const TextArea& memo2) {
    // The CR LF keeps the last dictionary line and the first found word apart.
    AssignText(memo1, SortedWords(memo1.Text() + "\r\n" + memo2.Text()));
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
    LoadRules(grid.Table(), *path);
    grid.Refresh();
    Remember(appDir, kRulesKey, *path, rulPath);
    return true;
}

bool SaveRulesCommand(FileDialogs& dialogs, RulesGrid& grid, PathLabel& rulPath, const std::string& appDir) {
    const auto path = dialogs.ChooseSavePath(kRulesDialog);
    if (!path) return false;
    SaveRules(grid.Table(), *path);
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
