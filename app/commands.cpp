#include "commands.h"

#include <optional>
#include <vector>

#include "collation.h"
#include "data_files.h"
#include "settings.h"
#include "text_area.h"
#include "word_list.h"

namespace zerkalon::app {
namespace {

const FileDialogSetup kDictionaryDialog{"zkw", "*.zkw", "*.zkw"};
const FileDialogSetup kRulesDialog{"zkp", "*.zkp", "*.zkp"};
const FileDialogSetup kTextDialog{"txt", "*.txt", "*.txt"};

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

// The dictionary and the found words through one sorted list, dictionary
// first.
std::string MergedWords(std::string_view dictionary, std::string_view foundWords) {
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
    return NormalizeMemoText(MergedWords(dictionary, found));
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
