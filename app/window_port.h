// What the application layer needs from the main window, in values: its two
// texts, its rules table, the file paths it shows, and the file dialogs. The
// window decides which widget shows what; tests implement these over plain
// members.
//
// Two kinds of text cross here:
//  - program texts (the dictionary, the search page's text): Windows-1251
//    bytes, line breaks CR LF;
//  - paths: file-system bytes (UTF-8 on this system), as the dialogs return
//    them and as open() takes them.
#pragma once

#include <optional>
#include <string>

#include "rules_table.h"

namespace zerkalon::app {

// How a command sets up the open or save dialog before showing it.
struct FileDialogSetup {
    std::string defaultExtension;  // "zkw": added to a typed name without one
    std::string filterMask;        // "*.zkw": only such files are listed
    std::string initialName;       // "*.zkw": the file name box at start
};

// The open and save dialogs. Neither asks before replacing a file nor
// requires the file to exist; both add the default extension to a typed name
// that has none.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's full path, or nullopt when the user cancelled.
    virtual std::optional<std::string> ChooseOpenPath(const FileDialogSetup& setup) = 0;
    virtual std::optional<std::string> ChooseSavePath(const FileDialogSetup& setup) = 0;
};

// The files the window names above its pages.
enum class FileKind { Dictionary, Rules, SourceText };

// How a path is shown: as given (at start-up, and for the source text), or
// shortened with "..." in place of leading folders until it fits.
enum class PathForm { AsGiven, Shortened };

class WindowPort {
public:
    virtual ~WindowPort() = default;

    // The dictionary page's text and the search page's text (the source
    // text, later the found words). The setters are called only with a text
    // that differs from the present one, so the window may treat every call
    // as a change.
    virtual std::string DictionaryText() const = 0;
    virtual void SetDictionaryText(std::string text) = 0;
    virtual std::string SearchText() const = 0;
    virtual void SetSearchText(std::string text) = 0;

    // The rules the grid shows; a pending cell edit must already be in it.
    virtual RulesTable& Rules() = 0;
    // Called after the rules were replaced as a whole (a load).
    virtual void RulesReplaced() = 0;

    // Shows `text` (a path, or "File not found!") as the name of the file.
    virtual void ShowFileName(FileKind file, const std::string& text, PathForm form) = 0;
};

}  // namespace zerkalon::app
