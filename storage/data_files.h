// The data files as files: rules files (*.zkp), dictionary files (*.zkw) and
// source texts (*.txt), read into the texts and tables the program holds and
// written back.
//
// Every save goes through SaveFile (safe_save.h): a failed save leaves the
// old file as it was. Files loaded must be regular files. Errors are raised:
// FileOpenError "Cannot open file %s" (with its cause, safe_save.h),
// FileCreateError "Cannot create file %s", FileWriteError "The file was not written completely",
// TextAreaCapacityError "Text is larger than a text area holds".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/rules_table.h"
#include "engine/word_list.h"
#include "storage/app_dir.h"  // kDefaultRulesName, kDefaultDictionaryName
#include "storage/text_area.h"

namespace zerkalon {

// True when a regular file (not a folder) exists at the path.
bool IsExistingFile(const std::string& path);

// The file's text as a text area holds it (NormalizeTextAreaText). Reading stops
// at the first NUL byte, and as soon as the text is sure to exceed `capacity`
// (TextAreaCapacityError), so a huge file never has to fit in memory.
// FileOpenError (with its cause, safe_save.h) when the file cannot be opened
// or read, or is no regular file.
std::string ReadTextAreaText(const std::string& path, std::size_t capacity = kTextAreaCapacity);

// Word lists and rules tables as files: the lines as they stand, each
// followed by CR LF (the rules file holds "key=value" lines). A load reads a
// regular file of at most a text area's capacity as WordList::SetText splits
// it; FileOpenError when the file cannot be read, and then the list keeps its
// lines. A save goes through SaveFile.
void LoadWordList(WordList& list, const std::string& path);
void SaveWordList(const WordList& list, const std::string& path);
void LoadRulesFile(RulesTable& rules, const std::string& path);
void SaveRulesFile(const RulesTable& rules, const std::string& path);

// A text file's content written byte for byte, no line break added.
void SaveTextFile(std::string_view text, const std::string& path);

}  // namespace zerkalon
