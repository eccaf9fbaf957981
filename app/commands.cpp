#include "commands.h"

#include "data_files.h"
#include "settings.h"
#include "text_area.h"
#include "word_list.h"

namespace zerkalon::app {
namespace {

const FileDialogSetup kDictionaryDialog{"zkw", "*.zkw", "*.zkw"};
const FileDialogSetup kRulesDialog{"zkp", "*.zkp", "*.zkp"};
const FileDialogSetup kTextDialog{"txt", "*.txt", "*.txt"};

// The lines of `text` through a sorted list, without the empty line.
std::string SortedWords(std::string_view text) {
    WordList list;
    list.SetSorted(true);
    list.SetText(text);
    if (list.Count() != 0 && list.Get(0).empty()) list.Delete(0);
    return list.Text();
}

// After a dialog command succeeded: remember the file, then show it.
void Remember(WindowPort& window, const std::string& appDir, FileKind file, const std::string& path) {
    StoreFilePath(appDir, file == FileKind::Rules ? kRulesKey : kDictionaryKey, path);
    window.ShowFileName(file, path, PathForm::Shortened);
}

}  // namespace

void ShowDictionary(WindowPort& window, std::string_view bytes) {
    std::string text = NormalizeMemoText(bytes);
    if (window.DictionaryText() != text) window.SetDictionaryText(std::move(text));
}

void ShowSearchText(WindowPort& window, std::string_view bytes) {
    std::string text = NormalizeMemoText(bytes);
    if (window.SearchText() != text) window.SetSearchText(std::move(text));
}

std::string TidiedDictionary(std::string_view dictionary) { return NormalizeMemoText(SortedWords(dictionary)); }

std::string MergedDictionary(std::string_view dictionary, std::string_view found) {
    // The CR LF keeps the last dictionary line and the first found word apart.
    std::string joined;
    joined.reserve(dictionary.size() + 2 + found.size());
    joined.append(dictionary).append("\r\n").append(found);
    return NormalizeMemoText(SortedWords(joined));
}

bool LoadDictionaryCommand(WindowPort& window, FileDialogs& dialogs, const std::string& appDir) {
    const auto path = dialogs.ChooseOpenPath(kDictionaryDialog);
    if (!path) return false;
    ShowDictionary(window, ReadMemoText(*path));
    Remember(window, appDir, FileKind::Dictionary, *path);
    return true;
}

bool SaveDictionaryCommand(WindowPort& window, FileDialogs& dialogs, const std::string& appDir) {
    const auto path = dialogs.ChooseSavePath(kDictionaryDialog);
    if (!path) return false;
    TidyDictionaryCommand(window);
    SaveTextFile(window.DictionaryText(), *path);
    Remember(window, appDir, FileKind::Dictionary, *path);
    return true;
}

bool LoadRulesCommand(WindowPort& window, FileDialogs& dialogs, const std::string& appDir) {
    const auto path = dialogs.ChooseOpenPath(kRulesDialog);
    if (!path) return false;
    LoadRulesFile(window.Rules(), *path);
    window.RulesReplaced();
    Remember(window, appDir, FileKind::Rules, *path);
    return true;
}

bool SaveRulesCommand(WindowPort& window, FileDialogs& dialogs, const std::string& appDir) {
    const auto path = dialogs.ChooseSavePath(kRulesDialog);
    if (!path) return false;
    SaveRulesFile(window.Rules(), *path);
    Remember(window, appDir, FileKind::Rules, *path);
    return true;
}

bool LoadSourceTextCommand(WindowPort& window, FileDialogs& dialogs) {
    const auto path = dialogs.ChooseOpenPath(kTextDialog);
    if (!path) return false;
    window.ShowFileName(FileKind::SourceText, *path, PathForm::AsGiven);
    ShowSearchText(window, ReadMemoText(*path));
    return true;
}

void TidyDictionaryCommand(WindowPort& window) { ShowDictionary(window, SortedWords(window.DictionaryText())); }

void AddToDictionaryCommand(WindowPort& window) {
    ShowDictionary(window, MergedDictionary(window.DictionaryText(), window.SearchText()));
}

void ClearSearchTextCommand(WindowPort& window) { ShowSearchText(window, {}); }

}  // namespace zerkalon::app
