#include "ui/file_dialogs.h"

#include <utility>

#include <QFileDialog>
#include <QFileInfo>

#include "ui/qt_text.h"

namespace zerkalon::ui {
namespace {

struct Script {
    bool active = false;
    std::deque<std::optional<std::string>> answers;
    std::vector<QtFileDialogs::Request> requests;
};

Script& TestScript() {
    static Script script;
    return script;
}

}  // namespace

std::optional<std::string> QtFileDialogs::ChooseOpenPath(const app::FileDialogSetup& setup) {
    return Choose(false, setup);
}

std::optional<std::string> QtFileDialogs::ChooseSavePath(const app::FileDialogSetup& setup) {
    return Choose(true, setup);
}

std::optional<std::string> QtFileDialogs::Choose(bool save, const app::FileDialogSetup& setup) {
    if (!save && nextOpen_) return std::exchange(nextOpen_, std::nullopt);
    Script& script = TestScript();
    if (script.active) {
        script.requests.push_back({save, setup});
        if (script.answers.empty()) return std::nullopt;
        auto answer = std::move(script.answers.front());
        script.answers.pop_front();
        return answer;
    }

    RussianFileKinds kinds;  // declared first: it outlives the dialog
    QFileDialog dialog(owner_);
    SetUpFileDialog(dialog, save, setup, kinds);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return PathFromQString(QFileInfo(files.first()).absoluteFilePath());
}

QString RussianFileKinds::type(const QFileInfo& info) const {
    const QString kind = QFileIconProvider::type(info);
    if (kind == QLatin1String("Folder")) return QStringLiteral("Папка");
    if (kind == QLatin1String("Drive")) return QStringLiteral("Диск");
    if (kind == QLatin1String("File")) return QStringLiteral("Файл");
    if (kind == info.suffix() + QLatin1String(" File")) return QStringLiteral("Файл ") + info.suffix();
    return kind;
}

void SetUpFileDialog(QFileDialog& dialog, bool save, const app::FileDialogSetup& setup, RussianFileKinds& kinds) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // After the option: Qt's own dialog makes its file list only then, and
    // the kinds go to that list.
    dialog.setIconProvider(&kinds);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(PathToQString(setup.defaultExtension));
    // The command's own files first, and every file as a second choice.
    QStringList filters;
    if (!setup.filterMask.empty()) filters << PathToQString(setup.filterMask);
    filters << QStringLiteral("Все файлы (*)");
    dialog.setNameFilters(filters);
    // The initial name is the mask itself: it only limits the listed files,
    // which the filter already does, so the name box starts empty.
    if (!setup.initialName.empty() && setup.initialName.find_first_of("*?") == std::string::npos)
        dialog.selectFile(PathToQString(setup.initialName));
}

void QtFileDialogs::QueueAnswerForTesting(std::optional<std::string> path) {
    TestScript().active = true;
    TestScript().answers.push_back(std::move(path));
}

std::vector<QtFileDialogs::Request>& QtFileDialogs::RequestsForTesting() {
    TestScript().active = true;
    return TestScript().requests;
}

void QtFileDialogs::ResetForTesting() {
    TestScript().answers.clear();
    TestScript().requests.clear();
    TestScript().active = true;
}

}  // namespace zerkalon::ui
