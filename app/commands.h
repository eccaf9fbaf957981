// The main window's commands over its values. Each dialog command shows its
// dialog and returns false when the user cancelled (then nothing changed).
// After a successful load or save of a dictionary or rules file the path is
// stored in the settings file and the window shows it shortened; a settings
// write that fails is only noted on the status line (SettingsNotWrittenNote).
//
// Errors are raised, and whatever a failed step would have changed stays as
// it was: FileOpenError "Cannot open file %s", FileCreateError "Cannot create
// file %s", FileWriteError "The file was not written completely", TextAreaCapacityError
// "Text is larger than a text area holds", SettingsWriteError "Unable to write to %s".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/window_port.h"
#include "storage/text_encodings.h"
#include "storage/text_files.h"

namespace zerkalon::app {

// Unsaved edits: a page marked edited is saved, discarded or kept as the
// user answers (Save runs the page's save command). False when the user
// cancelled: the caller then goes no further. Every load and the reopening
// ask first; ConfirmClose asks for each page before the window closes.
bool ConfirmDiscardingEdits(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder, FileKind file);
bool ConfirmClose(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder);

// A save into the file its page shows asks first when another program has
// changed that file since it was read or written here (for the dictionary:
// merge its words in, overwrite, or cancel), or when the page holds only the
// part of it before a NUL byte. A load of such a cut file tells the user
// (CutFileNote).
std::string CutFileNote(const std::string& path);
// Before a file is loaded: each backup an interrupted in-place save of it
// left beside it is told (InterruptedSaveNote), since the file may be only
// partly rewritten and the backup holds its earlier content. Told before the
// read, so a file the save left unreadable is still explained.
std::string InterruptedSaveNote(const std::string& path, const std::string& backup);
void TellInterruptedSaves(WindowPort& window, const std::string& path);
// After a page's file was read (stamped before reading, so a change made
// meanwhile is noticed later) or written: the page shows that file as it now
// is, with nothing unsaved; a cut file is told.
void FileOpened(WindowPort& window, FileKind file, const std::string& path, const FileFormat& format,
                std::optional<FileStamp> stamp, bool cut = false);

// "Загрузить словарь": the file's text becomes the dictionary text.
bool LoadDictionaryCommand(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder);
// "Сохранить словарь": tidies the dictionary first (the user sees the sorted
// text even if the save fails), then writes it. With `askForName` (the tool
// button, "Сохранить как…"), or while the page has no file, the save dialog
// asks for the name; otherwise ("Сохранить", Ctrl+S) the page's file is
// saved in place.
bool SaveDictionaryCommand(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder,
                           bool askForName = true);
// "Загрузить правила" and "Сохранить правила" (askForName as above).
bool LoadRulesCommand(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder);
bool SaveRulesCommand(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder, bool askForName = true);
// The save dialog's answer, confirmed: a name that is already taken is
// replaced only when the user agrees (ReplaceQuestion); otherwise the dialog
// asks again. Nothing when the user cancelled the dialog.
std::optional<std::string> ChooseSaveTarget(WindowPort& window, FileDialogs& dialogs, const FileDialogSetup& setup);
std::string ReplaceQuestion(const std::string& path);
// The note on the status line when the settings file could not take a
// file's path: the load or save itself succeeded.
std::string SettingsNotWrittenNote(const std::string& settingsPath);
// "Загрузить исходный текст": loads the text into the search page, then
// shows its path in full (a failed load keeps the previous path). Nothing is
// stored in the settings file.
bool LoadSourceTextCommand(WindowPort& window, FileDialogs& dialogs);
// "Сохранить текст": the search page's text into its file, in the file's own
// encoding and line ends (a text loaded and saved unchanged is the same file).
// With `askForName`, or when the page's text is not a file's (a run's words,
// or none loaded), the save dialog asks for the name; a new file is UTF-8.
bool SaveSourceTextCommand(WindowPort& window, FileDialogs& dialogs, bool askForName);
// Reads a page's file again in `encoding` (its own choice replaced); false
// when the page shows no file.
bool ReopenInEncodingCommand(WindowPort& window, FileDialogs& dialogs, const std::string& userFolder, FileKind file,
                             Encoding encoding);
// The search page's text is no longer its file's (a run published its
// words): a save asks for a name, the format stays.
void SearchTextReplaced(WindowPort& window);

// The dictionary put in order (see TidiedDictionary). This and the adding
// below refuse (EncodingError, nothing changed) while the dictionary holds a
// character Windows-1251 lacks.
void TidyDictionaryCommand(WindowPort& window);
// "Занести в словарь": the search page's words merged into the dictionary
// (see MergedDictionary). The search page keeps its text; nothing is written
// to a file. Switching the command off and showing the dictionary page is the
// window's part.
void AddToDictionaryCommand(WindowPort& window);
// "Фсе ф памойку!": empties the search page. The page is marked edited when
// the emptied text differs from the page's file (one Undo brings it back,
// unmarked); a page with no file (a run's words) has nothing to keep.
void ClearSearchTextCommand(WindowPort& window);

// Makes NormalizeTextAreaText(bytes) the window's dictionary or search text.
// Nothing happens (no change) when the window already holds exactly that
// text; on TextAreaCapacityError the window keeps its text.
void ShowDictionary(WindowPort& window, std::string_view bytes);
void ShowSearchText(WindowPort& window, std::string_view bytes);

// The dictionary file as an add-and-save reads and writes it: the window
// through storage's ReadDataFile and WriteDataFile, zerkalon-cli with its
// read bounds and its own messages.
class DictionaryFileAccess {
public:
    virtual ~DictionaryFileAccess() = default;
    // The file's working text and format; nullopt when there is no file.
    virtual std::optional<LoadedData> Read(const std::string& path) = 0;
    // Writes the working text over the file in `encoding`.
    virtual void Write(const std::string& path, std::string_view working, Encoding encoding) = 0;
};
// Whose spelling stays of a word both sides hold: the words the caller holds
// (the window's dictionary page) or the file's (a run's words added to it).
enum class KeptSpelling { Held, File };
// One add-and-save of a dictionary file, the window's "Добавить и сохранить"
// and zerkalon-cli --add: the file's words as they are now and `held`
// merged (MergedDictionary, the side whose spelling stays first), then
// written over the file in `encoding`, else in the file's own (a new file:
// Windows-1251). The caller holds the folder lock of `path`, so no other
// writer's words are lost between the read and the write. Gives the text
// written; on any error nothing was written.
std::string SaveMergedDictionary(DictionaryFileAccess& file, const std::string& path, std::string held,
                                 KeptSpelling kept, std::optional<Encoding> encoding = std::nullopt);

// The text rules under the commands, for any caller holding texts (such as
// zerkalon-cli). Results are texts as a text area holds them.
//
// The dictionary in order: the lines sorted case-insensitively, repeats (case
// ignored) dropped keeping the first, the empty line dropped, every line
// followed by CR LF.
std::string TidiedDictionary(std::string_view dictionary);
// The found words merged into the dictionary through a sorted list
// (dictionary first, so its own spelling of a word wins), empty line dropped,
// in the tidy form TidiedDictionary gives. A dictionary already in order, as
// saved, takes the found words without being sorted again.
std::string MergedDictionary(std::string_view dictionary, std::string_view found);

}  // namespace zerkalon::app
