// The "Файл" menu's recent files: one submenu per kind of file, filled from
// the settings file whenever the "Файл" menu opens (another window of the
// program may have added files meanwhile). A file that is gone is shown
// disabled; one that went after the menu was filled is dropped from its list
// with a message when chosen.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>

#include "app/recent_files.h"
#include "storage/file_io.h"
#include "ui/error_display.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

namespace zerkalon::ui {
namespace {

constexpr const char* kRecentTitles[] = {"Недавние словари", "Недавние правила", "Недавние тексты"};
constexpr const char* kRecentNames[] = {"recentDictionariesMenu", "recentRulesMenu", "recentTextsMenu"};
constexpr FileKind kRecentOrder[] = {FileKind::SourceText, FileKind::Dictionary, FileKind::Rules};

// "&1 name — folder": the number to pick it by key, the file's name, and its
// folder with the home folder as "~", shortened in the middle when long.
QString EntryText(int number, const std::string& path, const QFontMetrics& metrics) {
    const QFileInfo info(PathToQString(path));
    QString folder = info.absolutePath();
    const QString home = QDir::homePath();
    if (home != QLatin1String("/") && (folder == home || folder.startsWith(home + QLatin1Char('/'))))
        folder = QLatin1Char('~') + folder.mid(home.size());
    folder = metrics.elidedText(folder, Qt::ElideMiddle, 40 * metrics.averageCharWidth());
    QString name = info.fileName();
    // A "&" in a name is a letter, not a mnemonic.
    name.replace(QLatin1Char('&'), QLatin1String("&&"));
    folder.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QStringLiteral("&%1 %2 — %3").arg(number).arg(name, folder);
}

}  // namespace

void MainWindow::buildRecentMenus(QMenu* fileMenu) {
    for (FileKind file : kRecentOrder) {
        const int index = static_cast<int>(file);
        auto* menu = fileMenu->addMenu(QString::fromUtf8(kRecentTitles[index]));
        menu->setObjectName(QString::fromLatin1(kRecentNames[index]));
        menu->setToolTipsVisible(true);
        recentMenus_[index] = menu;
    }
    connect(fileMenu, &QMenu::aboutToShow, this, [this] { Guarded(this, [this] { refreshRecentMenus(); }); });
}

void MainWindow::refreshRecentMenus() {
    // Before the start-up the settings folder is not known yet.
    if (userDir_.empty()) return;
    for (FileKind file : kRecentOrder) {
        QMenu* menu = recentMenu(file);
        // The entry being chosen may be what refreshes the menu: its action
        // must outlive its own signal.
        for (QAction* old : menu->actions()) {
            menu->removeAction(old);
            old->deleteLater();
        }
        const std::vector<std::string> paths = app::RecentFiles(userDir_, file);
        int number = 0;
        for (const std::string& path : paths) {
            QAction* action = menu->addAction(EntryText(++number, path, menu->fontMetrics()));
            const bool exists = IsExistingFile(path);
            action->setEnabled(exists);
            action->setToolTip(exists ? PathToQString(path)
                                      : PathToQString(path) + QString::fromUtf8(" — файл не найден"));
            connect(action, &QAction::triggered, this, [this, file, path] { onOpenRecent(file, path); });
        }
        menu->menuAction()->setEnabled(!paths.empty());
    }
}

void MainWindow::rememberRecentFile(FileKind file) {
    if (app::RememberRecentFile(*this, userDir_, file)) refreshRecentMenus();
}

void MainWindow::onOpenRecent(FileKind file, const std::string& path) {
    Guarded(this, [this, file, path] {
        if (!IsExistingFile(path)) {
            app::ForgetRecentFile(userDir_, file, path);
            refreshRecentMenus();
            MessageBoxes::Show(
                this,
                QString::fromUtf8("Файл «%1» не найден; он убран из списка недавних файлов.").arg(PathToQString(path)),
                QString::fromLatin1(kAppTitle), QMessageBox::Warning);
            return;
        }
        OpenFileAs(file, PathToQString(path));
    });
}

}  // namespace zerkalon::ui
