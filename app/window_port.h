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
#include <vector>

#include "engine/rules_table.h"
#include "storage/file_kind.h"
#include "storage/file_stamp.h"
#include "storage/text_files.h"

namespace zerkalon::app {

// How a command sets up the open or save dialog before showing it.
struct FileDialogSetup {
    std::string defaultExtension;  // "zkw": added to a typed name without one
    std::string filterMask;        // "*.zkw": only such files are listed
    std::string initialName;       // "*.zkw": the file name box at start
};

// The open and save dialogs. Neither asks before replacing a file (the
// commands ask, see ChooseSaveTarget) nor requires the file to exist; both
// add the default extension to a typed name that has none.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's full path, or nullopt when the user cancelled.
    virtual std::optional<std::string> ChooseOpenPath(const FileDialogSetup& setup) = 0;
    virtual std::optional<std::string> ChooseSavePath(const FileDialogSetup& setup) = 0;
};

// A file a page shows, and the format it is in: the page's file is saved back
// in it and can be read again in another encoding.
struct OpenFile {
    std::string path;  // "" once the page's text is no longer the file's (a run's words)
    FileFormat format;
    // The file as it was when last read or written here: a save over it
    // asks first when another program has changed it since.
    std::optional<FileStamp> stamp;
    // The file went on past a NUL byte the page could not hold: a save over
    // it asks first.
    bool cut = false;
};

// The answers a question to the user may offer.
enum class Answer { Save, Discard, Merge, Overwrite, Cancel };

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

    // The search page's text in Unicode (UTF-8, line breaks CR LF), every
    // character kept, even one the working code page lacks: a source text is
    // loaded into this form and saved from it.
    virtual std::string SearchTextUnicode() const = 0;
    // Replaces it as one Undo step; does nothing when it is the same text
    // (which the window tells without a copy of a text of hundreds of MB).
    virtual void SetSearchTextUnicode(std::string utf8) = 0;
    // True when the dictionary page holds a character Windows-1251 lacks
    // (typed or pasted): a dictionary command would lose it.
    virtual bool DictionaryHoldsForeignCharacters() const = 0;

    // The file each page shows (nullopt: none); the window shows its format.
    virtual std::optional<OpenFile> OpenFileOf(FileKind file) const = 0;
    virtual void SetOpenFile(FileKind file, std::optional<OpenFile> open) = 0;

    // Whether a page holds edits not yet in its file (the window marks the
    // page); every change of the page's content sets it, the commands clear it.
    virtual bool IsEdited(FileKind file) const = 0;
    virtual void SetEdited(FileKind file, bool edited) = 0;

    // Asks `question` (UTF-8) offering `answers`; closing the question answers
    // Cancel. Tell shows a note that needs no answer.
    virtual Answer Ask(const std::string& question, const std::vector<Answer>& answers) = 0;
    virtual void Tell(const std::string& note) = 0;
    // A passing note on the status line (no answer, nothing to close): what
    // went wrong beside a command that itself succeeded.
    virtual void ShowStatusNote(const std::string& note) { (void)note; }
};

}  // namespace zerkalon::app
