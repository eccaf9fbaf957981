#include "commands.h"

#include "data_files.h"
#include "settings.h"
#include "text_area.h"
#include "text_files.h"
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

// The format a page's file is saved in: the one it came in, or a new file's.
FileFormat FormatOf(const WindowPort& window, FileKind file, const FileFormat& newFile) {
    const auto open = window.OpenFileOf(file);
    return open ? open->format : newFile;
}

// Dictionary commands rewrite the dictionary as a working text: a character
// Windows-1251 lacks would be lost, so they refuse first.
void RequireWorkingDictionary(const WindowPort& window) {
    if (window.DictionaryHoldsForeignCharacters())
        throw EEncodingError(
            "В словаре есть символы, которых нет в Windows-1251; словарь и его файл оставлены как были");
}

void ShowRules(WindowPort& window, const std::string& working) {
    window.Rules().Strings().SetText(working);
    window.RulesReplaced();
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
    const LoadedData data = ReadDataFile(*path);
    ShowDictionary(window, data.working);
    window.SetOpenFile(FileKind::Dictionary, OpenFile{*path, data.format});
    Remember(window, appDir, FileKind::Dictionary, *path);
    return true;
}

bool SaveDictionaryCommand(WindowPort& window, FileDialogs& dialogs, const std::string& appDir) {
    const auto path = dialogs.ChooseSavePath(kDictionaryDialog);
    if (!path) return false;
    TidyDictionaryCommand(window);
    const FileFormat format = FormatOf(window, FileKind::Dictionary, kNewDataFormat);
    WriteDataFile(*path, window.DictionaryText(), format.encoding);
    window.SetOpenFile(FileKind::Dictionary, OpenFile{*path, format});
    Remember(window, appDir, FileKind::Dictionary, *path);
    return true;
}

bool LoadRulesCommand(WindowPort& window, FileDialogs& dialogs, const std::string& appDir) {
    const auto path = dialogs.ChooseOpenPath(kRulesDialog);
    if (!path) return false;
    const LoadedData data = ReadDataFile(*path);
    ShowRules(window, data.working);
    window.SetOpenFile(FileKind::Rules, OpenFile{*path, data.format});
    Remember(window, appDir, FileKind::Rules, *path);
    return true;
}

bool SaveRulesCommand(WindowPort& window, FileDialogs& dialogs, const std::string& appDir) {
    const auto path = dialogs.ChooseSavePath(kRulesDialog);
    if (!path) return false;
    const FileFormat format = FormatOf(window, FileKind::Rules, kNewDataFormat);
    WriteDataFile(*path, window.Rules().Strings().Text(), format.encoding);
    window.SetOpenFile(FileKind::Rules, OpenFile{*path, format});
    Remember(window, appDir, FileKind::Rules, *path);
    return true;
}

bool LoadSourceTextCommand(WindowPort& window, FileDialogs& dialogs) {
    const auto path = dialogs.ChooseOpenPath(kTextDialog);
    if (!path) return false;
    window.ShowFileName(FileKind::SourceText, *path, PathForm::AsGiven);
    LoadedText text = ReadTextFile(*path);
    if (window.SearchTextUnicode() != text.utf8) window.SetSearchTextUnicode(std::move(text.utf8));
    window.SetOpenFile(FileKind::SourceText, OpenFile{*path, text.format});
    return true;
}

bool SaveSourceTextCommand(WindowPort& window, FileDialogs& dialogs, bool askForName) {
    const auto open = window.OpenFileOf(FileKind::SourceText);
    std::optional<std::string> path;
    if (open && !open->path.empty() && !askForName)
        path = open->path;
    else
        path = dialogs.ChooseSavePath(kTextDialog);
    if (!path) return false;
    const FileFormat format = open ? open->format : kNewTextFormat;
    WriteTextFile(*path, window.SearchTextUnicode(), format);
    window.SetOpenFile(FileKind::SourceText, OpenFile{*path, format});
    window.ShowFileName(FileKind::SourceText, *path, PathForm::AsGiven);
    return true;
}

bool ReopenInEncodingCommand(WindowPort& window, FileKind file, Encoding encoding) {
    const auto open = window.OpenFileOf(file);
    if (!open || open->path.empty()) return false;
    switch (file) {
        case FileKind::Dictionary: {
            const LoadedData data = ReadDataFile(open->path, encoding);
            ShowDictionary(window, data.working);
            window.SetOpenFile(file, OpenFile{open->path, data.format});
            break;
        }
        case FileKind::Rules: {
            const LoadedData data = ReadDataFile(open->path, encoding);
            ShowRules(window, data.working);
            window.SetOpenFile(file, OpenFile{open->path, data.format});
            break;
        }
        case FileKind::SourceText: {
            LoadedText text = ReadTextFile(open->path, encoding);
            if (window.SearchTextUnicode() != text.utf8) window.SetSearchTextUnicode(std::move(text.utf8));
            window.SetOpenFile(file, OpenFile{open->path, text.format});
            break;
        }
    }
    return true;
}

void SearchTextReplaced(WindowPort& window) {
    if (auto open = window.OpenFileOf(FileKind::SourceText)) {
        open->path.clear();
        window.SetOpenFile(FileKind::SourceText, std::move(open));
    }
}

void TidyDictionaryCommand(WindowPort& window) {
    RequireWorkingDictionary(window);
    ShowDictionary(window, SortedWords(window.DictionaryText()));
}

void AddToDictionaryCommand(WindowPort& window) {
    RequireWorkingDictionary(window);
    ShowDictionary(window, MergedDictionary(window.DictionaryText(), window.SearchText()));
}

void ClearSearchTextCommand(WindowPort& window) {
    ShowSearchText(window, {});
    SearchTextReplaced(window);
}

}  // namespace zerkalon::app
