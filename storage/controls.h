// The few things the storage commands need from the main window, as small
// interfaces. The window implements them over its real widgets; tests
// implement them over plain members. Nothing here knows about any toolkit.
//
// Two kinds of text cross these interfaces:
//  - program texts (memo contents): Windows-1251 bytes, line breaks CR LF;
//  - paths and path captions: file-system bytes (UTF-8 on this system), as
//    the dialogs return them and as open() takes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zerkalon {

class RulesTable;

// A multi-line text area (Memo1, Memo2).
class TextArea {
public:
    virtual ~TextArea() = default;
    // The whole text: Windows-1251 bytes, line breaks CR LF.
    virtual std::string Text() const = 0;
    // Replaces the whole text. Storage calls it only with a text that differs
    // from Text() (see AssignText), so the implementation fires the area's
    // change notification (Memo1Change / Memo2Change) on every call.
    virtual void SetText(std::string text) = 0;
};

// A one-line path label (DictPath, RulPath, TextPath).
class PathLabel {
public:
    virtual ~PathLabel() = default;
    // Shows `text` (a path in file-system bytes, or an ASCII message such as
    // "File not found!").
    virtual void SetCaption(const std::string& text) = 0;
    // The label's width in pixels, and the width `text` would take in the
    // label's font; MinimizeName fits paths with these.
    virtual int Width() const = 0;
    virtual int TextWidth(std::string_view text) const = 0;
};

// How a command sets up the shared open or save dialog before showing it.
struct FileDialogSetup {
    std::string defaultExtension;  // "zkw": added to a typed name without one
    std::string filterMask;        // "*.zkw": only such files are listed
    std::string initialName;       // "*.zkw": the file name box at start
};

// The open and save dialogs (OpenDialog1, SaveDialog1). Neither asks before
// replacing a file nor requires the file to exist; both add the default
// extension to a typed name that has none.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file's full path (file-system bytes), or nullopt when the
    // user cancelled.
    virtual std::optional<std::string> ChooseOpenPath(const FileDialogSetup& setup) = 0;
    virtual std::optional<std::string> ChooseSavePath(const FileDialogSetup& setup) = 0;
};

// The rules grid (ValueListEditor1) over the engine's rules table.
class RulesGrid {
public:
    virtual ~RulesGrid() = default;
    // The table the grid shows. A pending cell edit must already be in it.
    virtual RulesTable& Table() = 0;
    // Called after the table was replaced as a whole (a load), so the grid
    // shows the new rows.
    virtual void Refresh() = 0;
};

// Outer bounds of the main window in screen pixels. A minimised window
// reports its restored bounds, a maximised one its maximised bounds.
struct WindowBounds {
    int left = 20;
    int top = 20;
    int width = 500;
    int height = 500;
};

// What the start-up and close sequences touch on the main window.
class MainFormControls {
public:
    virtual ~MainFormControls() = default;

    // UpDown1 (shown in Edit1): the last valid position, always 3..100.
    virtual int SpinnerPosition() const = 0;
    virtual void SetSpinnerPosition(int position) = 0;

    // CheckBox1..CheckBox4 by number (1 UpperCase, 2 UniqOnly, 3 LowerCase,
    // 4 LatAlso).
    virtual bool CheckBoxChecked(int number) const = 0;
    virtual void SetCheckBoxChecked(int number, bool checked) = 0;

    virtual WindowBounds Bounds() const = 0;
    // Applied as given, with no check against the screen.
    virtual void SetBounds(const WindowBounds& bounds) = 0;

    virtual TextArea& Memo1() = 0;
    virtual PathLabel& DictPath() = 0;
    virtual RulesGrid& Rules() = 0;
    virtual PathLabel& RulPath() = 0;

    // Shows the first page, "Словарь".
    virtual void ShowDictionaryPage() = 0;
};

}  // namespace zerkalon
