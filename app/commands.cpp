#include "app/commands.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "app/interrupted_saves.h"
#include "engine/collation.h"
#include "engine/errors.h"
#include "engine/word_list.h"
#include "storage/file_io.h"
#include "storage/file_lock.h"
#include "storage/file_stamp.h"
#include "storage/safe_save.h"
#include "storage/settings.h"
#include "storage/text_area.h"
#include "storage/text_files.h"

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

// The window's dictionary file: read and written as its loads and saves do.
class StoredDictionaryFile final : public DictionaryFileAccess {
public:
    std::optional<LoadedData> Read(const std::string& path) override { return ReadDataFile(path); }
    void Write(const std::string& path, std::string_view working, Encoding encoding) override {
        WriteDataFile(path, working, encoding);
    }
};

// After a dialog command succeeded: show the file, then remember it. The
// settings file is a convenience: when it cannot be written (read-only,
// locked, its folder gone) the command still succeeded, and says so.
void Remember(WindowPort& window, const std::string& userFolder, FileKind file, const std::string& path) {
    window.ShowFileName(file, path, PathForm::Shortened);
    try {
        StoreFilePath(userFolder, file == FileKind::Rules ? kRulesKey : kDictionaryKey, path);
    } catch (const StorageError&) {
        window.ShowStatusNote(SettingsNotWrittenNote(SettingsPath(userFolder)));
    }
}

// The page's file for a save in place, else the name the user confirms.
std::optional<std::string> SavePathFor(WindowPort& window, FileDialogs& dialogs, FileKind file,
                                       const FileDialogSetup& setup, bool askForName) {
    const auto open = window.OpenFileOf(file);
    if (!askForName && open && !open->path.empty()) return open->path;
    return ChooseSaveTarget(window, dialogs, setup);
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
        throw EncodingError(
            "В словаре есть символы, которых нет в Windows-1251; словарь и его файл оставлены как были");
}

void ShowRules(WindowPort& window, const std::string& working) {
    window.Rules().Strings().SetText(working);
    window.RulesReplaced();
}

std::string UnsavedQuestion(FileKind file) {
    switch (file) {
        case FileKind::Dictionary:
            return "Словарь изменён и не сохранён. Сохранить его?";
        case FileKind::Rules:
            return "Правила изменены и не сохранены. Сохранить их?";
        case FileKind::SourceText:
            break;
    }
    return "Текст на странице «Поиск» изменён и не сохранён. Сохранить его?";
}

// A save into `path` with the check and the write under one hold of the
// folder lock, so no other writer's change slips in between them. When the
// page's file is `path` and another program changed it since it was read or
// written here, the lock is let go and the user asked (for the dictionary,
// merging the file's words in is offered); then the file is checked again
// under the lock, and asked about again if it changed once more. A page
// holding only the part of the file before a NUL byte asks first.
// `write(answer)` runs under the lock (Merge: read the file's words in
// first). Gives the file's stamp as written, or nothing when the user
// cancelled (then nothing was written).
template <typename Write>
std::optional<std::optional<FileStamp>> SaveChecked(WindowPort& window, FileKind file, const std::string& path,
                                                    Write&& write) {
    const auto open = window.OpenFileOf(file);
    const bool pageFile = open && !open->path.empty() && open->path == path;
    if (pageFile && open->cut &&
        window.Ask("Файл " + path +
                       " был загружен не полностью: за нулевым байтом в нём есть ещё данные, "
                       "и сохранение их потеряет. Сохранить поверх него?",
                   {Answer::Overwrite, Answer::Cancel}) == Answer::Cancel)
        return std::nullopt;
    // The file as the user last agreed to replace it.
    std::optional<FileStamp> known;
    if (pageFile && open->stamp) known.emplace(*open->stamp);
    Answer answer = Answer::Overwrite;
    for (;;) {
        std::optional<FileStamp> now;
        {
            const FolderLock lock(path);
            now = StampOf(path);
            if (answer == Answer::Merge || !known || !now || *now == *known) {
                write(answer);
                return StampOf(path);
            }
        }
        // Asked without the lock: other writers do not wait on the user.
        if (file == FileKind::Dictionary)
            answer = window.Ask("Файл словаря " + path +
                                    " изменён другой программой после загрузки. Добавить его слова в словарь "
                                    "перед сохранением?",
                                {Answer::Merge, Answer::Overwrite, Answer::Cancel});
        else
            answer = window.Ask("Файл " + path + " изменён другой программой после загрузки. Сохранить поверх него?",
                                {Answer::Overwrite, Answer::Cancel});
        if (answer == Answer::Cancel) return std::nullopt;
        known = now;
    }
}

}  // namespace

std::string ReplaceQuestion(const std::string& path) { return "Файл " + path + " уже существует. Заменить его?"; }

std::string SettingsNotWrittenNote(const std::string& settingsPath) {
    return "Не удалось записать настройки в " + settingsPath + "; файл не запомнен.";
}

std::optional<std::string> ChooseSaveTarget(WindowPort& window, FileDialogs& dialogs, const FileDialogSetup& setup) {
    for (;;) {
        auto path = dialogs.ChooseSavePath(setup);
        if (!path) return std::nullopt;
        std::error_code error;
        if (!std::filesystem::exists(*path, error)) return path;
        if (window.Ask(ReplaceQuestion(*path), {Answer::Overwrite, Answer::Cancel}) == Answer::Overwrite) return path;
    }
}

void FileOpened(WindowPort& window, FileKind file, const std::string& path, const FileFormat& format,
                std::optional<FileStamp> stamp, bool cut) {
    window.SetOpenFile(file, OpenFile{path, format, stamp, cut});
    window.SetEdited(file, false);
    if (cut) window.Tell(CutFileNote(path));
}

std::string CutFileNote(const std::string& path) {
    return "Файл " + path + " содержит нулевой байт: загружено только то, что стоит до него.";
}

std::string InterruptedSaveNote(const std::string& path, const std::string& backup) {
    return "Прерванное сохранение файла " + path + " оставило его прежнее содержимое в " + backup + ".";
}

void TellInterruptedSaves(WindowPort& window, const std::string& path) {
    for (const std::string& backup : InterruptedSaveBackups(path)) window.Tell(InterruptedSaveNote(path, backup));
}

bool ConfirmDiscardingEdits(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder, FileKind file) {
    if (!window.IsEdited(file)) return true;
    switch (window.Ask(UnsavedQuestion(file), {Answer::Save, Answer::Discard, Answer::Cancel})) {
        case Answer::Save:
            switch (file) {
                case FileKind::Dictionary:
                    return SaveDictionaryCommand(window, dialogs, userFolder, false);
                case FileKind::Rules:
                    return SaveRulesCommand(window, dialogs, userFolder, false);
                case FileKind::SourceText:
                    return SaveSourceTextCommand(window, dialogs, false);
            }
            return false;
        case Answer::Discard:
            return true;
        default:
            return false;
    }
}

bool ConfirmClose(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder) {
    for (const FileKind file : {FileKind::Dictionary, FileKind::Rules, FileKind::SourceText})
        if (!ConfirmDiscardingEdits(window, dialogs, userFolder, file)) return false;
    return true;
}

void ShowDictionary(WindowPort& window, std::string_view bytes) {
    std::string text = NormalizeTextAreaText(bytes);
    if (window.DictionaryText() != text) window.SetDictionaryText(std::move(text));
}

void ShowSearchText(WindowPort& window, std::string_view bytes) {
    std::string text = NormalizeTextAreaText(bytes);
    if (window.SearchText() != text) window.SetSearchText(std::move(text));
}

std::string TidiedDictionary(std::string_view dictionary) { return NormalizeTextAreaText(SortedWords(dictionary)); }

std::string MergedDictionary(std::string_view dictionary, std::string_view found) {
    return NormalizeTextAreaText(MergedWords(dictionary, found));
}

std::string SaveMergedDictionary(DictionaryFileAccess& file, const std::string& path, std::string held,
                                 KeptSpelling kept, std::optional<Encoding> encoding) {
    std::optional<LoadedData> now = file.Read(path);
    const Encoding writtenIn = encoding ? *encoding : now ? now->format.encoding : kNewDataFormat.encoding;
    std::string fileWords = now ? NormalizeTextAreaTextInPlace(std::move(now->working)) : std::string();
    now.reset();
    held = NormalizeTextAreaTextInPlace(std::move(held));
    std::string merged =
        kept == KeptSpelling::Held ? MergedDictionary(held, fileWords) : MergedDictionary(fileWords, held);
    // Only the merged text is held while it is written.
    std::string().swap(fileWords);
    std::string().swap(held);
    file.Write(path, merged, writtenIn);
    return merged;
}

bool LoadDictionaryCommand(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder) {
    if (!ConfirmDiscardingEdits(window, dialogs, userFolder, FileKind::Dictionary)) return false;
    const auto path = dialogs.ChooseOpenPath(kDictionaryDialog);
    if (!path) return false;
    // Looked at before reading: a change made meanwhile is noticed later.
    ResolveInterruptedSaves(window, *path);
    const auto stamp = StampOf(*path);
    const LoadedData data = ReadDataFile(*path);
    ShowDictionary(window, data.working);
    FileOpened(window, FileKind::Dictionary, *path, data.format, stamp, data.cut);
    Remember(window, userFolder, FileKind::Dictionary, *path);
    return true;
}

bool SaveDictionaryCommand(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder, bool askForName) {
    // Refused before a name is asked for: nothing could be saved anyway.
    RequireWorkingDictionary(window);
    const auto path = SavePathFor(window, dialogs, FileKind::Dictionary, kDictionaryDialog, askForName);
    if (!path) return false;
    const FileFormat format = FormatOf(window, FileKind::Dictionary, kNewDataFormat);
    // The merge's read and the write as one update: no other writer's words
    // are lost between them.
    const auto stamp = SaveChecked(window, FileKind::Dictionary, *path, [&](Answer answer) {
        TidyDictionaryCommand(window);
        if (answer == Answer::Merge) {
            StoredDictionaryFile file;
            ShowDictionary(window, SaveMergedDictionary(file, *path, window.DictionaryText(), KeptSpelling::Held,
                                                        format.encoding));
        } else {
            WriteDataFile(*path, window.DictionaryText(), format.encoding);
        }
    });
    if (!stamp) return false;
    FileOpened(window, FileKind::Dictionary, *path, format, *stamp);
    Remember(window, userFolder, FileKind::Dictionary, *path);
    return true;
}

bool LoadRulesCommand(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder) {
    if (!ConfirmDiscardingEdits(window, dialogs, userFolder, FileKind::Rules)) return false;
    const auto path = dialogs.ChooseOpenPath(kRulesDialog);
    if (!path) return false;
    ResolveInterruptedSaves(window, *path);
    const auto stamp = StampOf(*path);
    const LoadedData data = ReadDataFile(*path);
    ShowRules(window, data.working);
    FileOpened(window, FileKind::Rules, *path, data.format, stamp, data.cut);
    Remember(window, userFolder, FileKind::Rules, *path);
    return true;
}

bool SaveRulesCommand(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder, bool askForName) {
    const auto path = SavePathFor(window, dialogs, FileKind::Rules, kRulesDialog, askForName);
    if (!path) return false;
    const FileFormat format = FormatOf(window, FileKind::Rules, kNewDataFormat);
    const auto stamp = SaveChecked(window, FileKind::Rules, *path, [&](Answer) {
        WriteDataFile(*path, window.Rules().Strings().Text(), format.encoding);
    });
    if (!stamp) return false;
    FileOpened(window, FileKind::Rules, *path, format, *stamp);
    Remember(window, userFolder, FileKind::Rules, *path);
    return true;
}

bool LoadSourceTextCommand(WindowPort& window, FileDialogs& dialogs) {
    if (!ConfirmDiscardingEdits(window, dialogs, {}, FileKind::SourceText)) return false;
    const auto path = dialogs.ChooseOpenPath(kTextDialog);
    if (!path) return false;
    ResolveInterruptedSaves(window, *path);
    const auto stamp = StampOf(*path);
    LoadedText text = ReadTextFile(*path);
    window.SetSearchTextUnicode(std::move(text.utf8));
    FileOpened(window, FileKind::SourceText, *path, text.format, stamp, text.cut);
    window.ShowFileName(FileKind::SourceText, *path, PathForm::AsGiven);
    return true;
}

bool SaveSourceTextCommand(WindowPort& window, FileDialogs& dialogs, bool askForName) {
    const auto open = window.OpenFileOf(FileKind::SourceText);
    const auto path = SavePathFor(window, dialogs, FileKind::SourceText, kTextDialog, askForName);
    if (!path) return false;
    const FileFormat format = open ? open->format : kNewTextFormat;
    const auto stamp = SaveChecked(window, FileKind::SourceText, *path,
                                   [&](Answer) { WriteTextFile(*path, window.SearchTextUnicode(), format); });
    if (!stamp) return false;
    FileOpened(window, FileKind::SourceText, *path, format, *stamp);
    window.ShowFileName(FileKind::SourceText, *path, PathForm::AsGiven);
    return true;
}

bool ReopenInEncodingCommand(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder, FileKind file,
                             Encoding encoding) {
    const auto open = window.OpenFileOf(file);
    if (!open || open->path.empty()) return false;
    if (!ConfirmDiscardingEdits(window, dialogs, userFolder, file)) return false;
    ResolveInterruptedSaves(window, open->path);
    const auto stamp = StampOf(open->path);
    switch (file) {
        case FileKind::Dictionary: {
            const LoadedData data = ReadDataFile(open->path, encoding);
            ShowDictionary(window, data.working);
            FileOpened(window, file, open->path, data.format, stamp, data.cut);
            break;
        }
        case FileKind::Rules: {
            const LoadedData data = ReadDataFile(open->path, encoding);
            ShowRules(window, data.working);
            FileOpened(window, file, open->path, data.format, stamp, data.cut);
            break;
        }
        case FileKind::SourceText: {
            LoadedText text = ReadTextFile(open->path, encoding);
            window.SetSearchTextUnicode(std::move(text.utf8));
            FileOpened(window, file, open->path, text.format, stamp, text.cut);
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
    const auto open = window.OpenFileOf(FileKind::SourceText);
    const bool hadFile = open && !open->path.empty();
    ShowSearchText(window, {});
    SearchTextReplaced(window);
    // A run's words thrown away leave nothing to save; a file's text emptied
    // differs from the file (the window's mark follows the text, and undoing
    // back to the file's text takes it away).
    if (!hadFile) window.SetEdited(FileKind::SourceText, false);
}

}  // namespace zerkalon::app
