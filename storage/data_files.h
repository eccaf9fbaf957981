// The data files: rules files (*.zkp) into the rules grid, dictionary files
// (*.zkw) into Memo1, source texts (*.txt) into Memo2; the tidying of the
// dictionary before it is saved; and the merge of found words into it.
//
// Every save goes through SaveFile (safe_save.h): a failed save leaves the old
// file as it was. Files loaded must be regular files.
// Errors are raised: EFOpenError "Cannot open file %s", EFCreateError
// "Cannot create file %s", EWriteError "Stream write error",
// EMemoCapacityError "Text exceeds memo capacity", EIniFileException
// "Unable to write to %s".
#pragma once

#include <cstddef>
#include <string>

#include "controls.h"
#include "text_area.h"

namespace zerkalon {

inline constexpr const char* kFileNotFound = "File not found!";
inline constexpr const char* kDefaultRulesName = "default.zkp";
inline constexpr const char* kDefaultDictionaryName = "default.zkw";

// True when a regular file (not a folder) exists at the path.
bool IsExistingFile(const std::string& path);

// Start-up loads: the configured path when a file exists there, else the
// default path when one exists there, else none. Loads it and shows its full
// path in the label, or shows "File not found!" and leaves the content as it
// is. Nothing is written to the settings file.
void StartUpLoadRules(RulesGrid& grid, PathLabel& label, const std::string& configured, const std::string& defaultPath);
void StartUpLoadDictionary(TextArea& memo, PathLabel& label, const std::string& configured,
                           const std::string& defaultPath);

// The file's text as a text area holds it (NormalizeMemoText). Reading stops
// at the first NUL byte, and as soon as the text is sure to exceed `capacity`
// (EMemoCapacityError), so a huge file never has to fit in memory.
// EFOpenError (with its cause, safe_save.h) when the file cannot be opened
// or read, or is no regular file.
std::string ReadMemoText(const std::string& path, std::size_t capacity = kMemoCapacity);

// The rules file's lines into the table (a regular file of at most the text
// area's capacity). EFOpenError when it cannot be read.
void LoadRulesFile(RulesTable& table, const std::string& path);

// Text load: ReadMemoText made the area's text (see AssignText). On any
// error the area keeps its text.
void LoadTextFile(TextArea& area, const std::string& path);
// Text save: the area's text byte for byte, no line break added.
void SaveTextFile(const TextArea& area, const std::string& path);

// The dictionary put in order: the lines sorted case-insensitively, repeats
// (case ignored) dropped keeping the first, the empty line dropped, every
// line followed by CR LF. Replaces the area's text.
void TidyDictionary(TextArea& memo1);

// "Занести в словарь": the lines of Memo2 merged into Memo1 through a sorted
// list (dictionary text first, so its own spelling of a word wins), empty
// line dropped. Memo2 is unchanged; nothing is written to a file. Switching
// ToolButton11 off and showing the dictionary page is the window's part.
void MergeIntoDictionary(TextArea& memo1, const TextArea& memo2);
// The same on texts: the dictionary text the command makes of the two (in the
// tidy form TidyDictionary gives). A dictionary already in order, as saved,
// is merged with the found words without being sorted again.
std::string MergedDictionaryText(std::string_view dictionary, std::string_view foundWords);

// The dialog commands. Each shows its dialog and returns false when the user
// cancelled (then nothing changed). After a successful load or save of a
// dictionary or rules file the path is stored in the settings file and the
// label shows it shortened to the label's width; if the settings write fails
// the error is raised and the label keeps its text.
bool LoadDictionaryCommand(FileDialogs& dialogs, TextArea& memo1, PathLabel& dictPath, const std::string& appDir);
// Tidies Memo1 first (the user sees the sorted text even if the save fails).
bool SaveDictionaryCommand(FileDialogs& dialogs, TextArea& memo1, PathLabel& dictPath, const std::string& appDir);
bool LoadRulesCommand(FileDialogs& dialogs, RulesGrid& grid, PathLabel& rulPath, const std::string& appDir);
bool SaveRulesCommand(FileDialogs& dialogs, RulesGrid& grid, PathLabel& rulPath, const std::string& appDir);
// Shows the chosen path in full in TextPath first, then loads the text into
// Memo2. Nothing is stored in the settings file.
bool LoadSourceTextCommand(FileDialogs& dialogs, TextArea& memo2, PathLabel& textPath);

}  // namespace zerkalon
