// The open and save dialogs: the commands' app::FileDialogs over Qt's
// own (non-native: native dialogs can hang on some desktops) file dialogs.
// Each call sets up the dialog afresh, so no file name carries over; the save
// dialog replaces a file without asking, the open dialog also accepts a name
// that does not exist, and a name typed without an extension gets the default
// one.
//
// Tests script the answers instead of showing anything: every queued answer
// (a path, or a cancel) is used by the next dialog, and every dialog asked for
// is recorded.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <QFileIconProvider>

#include "app/window_port.h"

class QFileDialog;
class QWidget;

namespace zerkalon::ui {

// The kinds of files the dialogs list in their Type column, in Russian: Qt's
// Russian translations lack "Folder", "Drive" and "<suffix> File", so a
// Russian dialog would list them in English. (A file the MIME database knows
// is named by it, in the program's language already.)
class RussianFileKinds : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override;
};

// Sets `dialog` up as the commands show it: Qt's own dialog, open or save,
// the command's mask with "Все файлы (*)" as a second choice, its default
// extension and initial name, and `kinds` naming the listed files (it must
// outlive the dialog: the dialog lists files on a thread of its own).
void SetUpFileDialog(QFileDialog& dialog, bool save, const app::FileDialogSetup& setup, RussianFileKinds& kinds);

class QtFileDialogs : public app::FileDialogs {
public:
    explicit QtFileDialogs(QWidget* owner) : owner_(owner) {}

    std::optional<std::string> ChooseOpenPath(const app::FileDialogSetup& setup) override;
    std::optional<std::string> ChooseSavePath(const app::FileDialogSetup& setup) override;

    // The next open dialog is not shown but answers with `path` (loading a
    // file named on the command line or dropped); nullopt undoes that.
    void AnswerNextOpenWith(std::optional<std::string> path) { nextOpen_ = std::move(path); }

    struct Request {
        bool save;
        app::FileDialogSetup setup;
    };
    // Test seam: answers for the next dialogs, in order (nullopt = cancel).
    static void QueueAnswerForTesting(std::optional<std::string> path);
    static std::vector<Request>& RequestsForTesting();
    static void ResetForTesting();

private:
    std::optional<std::string> Choose(bool save, const app::FileDialogSetup& setup);

    QWidget* owner_;
    std::optional<std::string> nextOpen_;
};

}  // namespace zerkalon::ui
