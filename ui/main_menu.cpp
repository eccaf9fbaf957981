// The main window's menu bar, drops of files and files named at start: every
// menu command presses the tool button of the same command, so the menu and
// the tool bars can never do different things (and a disabled button makes
// its menu entry do nothing either).
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

#include "ui/file_dialogs.h"
#include "ui/images.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

namespace zerkalon::ui {

FileKind KindOfFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("zkw")) return FileKind::Dictionary;
    if (suffix == QLatin1String("zkp")) return FileKind::Rules;
    return FileKind::Text;
}

QMenuBar* MainWindow::BuildMenuBar() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    auto press = [this](Command command) { return [this, command] { button(command)->click(); }; };
    auto add = [&](QMenu* menu, const char* text, int picture, QKeySequence keys, std::function<void()> run) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        if (picture >= 0) action->setIcon(MenuPictureIcon(picture));
        if (!keys.isEmpty()) action->setShortcut(keys);
        connect(action, &QAction::triggered, this, std::move(run));
        return action;
    };

    fileMenu_ = bar->addMenu(QString::fromUtf8("&Файл"));
    add(fileMenu_, "Открыть текст…", kPicLoad, QKeySequence::Open, press(Command::LoadText));
    add(fileMenu_, "Загрузить словарь…", kPicLoad, {}, press(Command::LoadDictionary));
    add(fileMenu_, "Загрузить правила…", kPicLoad, {}, press(Command::LoadRules));
    buildRecentMenus(fileMenu_);
    fileMenu_->addSeparator();
    // Saving is per page: the dictionary page saves the dictionary, the rules
    // page the rules.
    saveAction_ = add(fileMenu_, "Сохранить", kPicSave, QKeySequence::Save, [this] { SaveCurrentPage(); });
    add(fileMenu_, "Сохранить как…", -1, QKeySequence(QStringLiteral("Ctrl+Shift+S")), [this] {
        // The text page asks for a new name; the dictionary and rules saves always do.
        if (pages_->currentIndex() == 2)
            onSaveTextAs();
        else
            SaveCurrentPage();
    });
    add(fileMenu_, "Сохранить словарь…", kPicSave, {}, press(Command::SaveDictionary));
    add(fileMenu_, "Сохранить правила…", kPicSave, {}, press(Command::SaveRules));
    add(fileMenu_, "Сохранить текст", kPicSave, {}, press(Command::SaveText));
    fileMenu_->addSeparator();
    // Entries about how files are read and written (their encodings) go here.
    encodingSection_ = fileMenu_->addSeparator();
    // Each file's reading in another encoding, as its status line offers it:
    // the same entries, so the check marks agree.
    const std::pair<app::FileKind, const char*> reopens[] = {
        {app::FileKind::SourceText, "Открыть текст в кодировке"},
        {app::FileKind::Dictionary, "Открыть словарь в кодировке"},
        {app::FileKind::Rules, "Открыть правила в кодировке"},
    };
    for (const auto& [file, title] : reopens) {
        QMenu* menu = fileMenu_->addMenu(QString::fromUtf8(title));
        menu->setObjectName(reopenMenu(file)->objectName() + QStringLiteral("InFileMenu"));
        menu->addActions(reopenMenu(file)->actions());
        fileReopenMenus_[static_cast<int>(file)] = menu;
        ShowReopenState(file);
    }
    fileMenu_->addSeparator();
    add(fileMenu_, "Выход", kPicExit, QKeySequence(QStringLiteral("Ctrl+Q")), press(Command::Exit));

    QMenu* edit = bar->addMenu(QString::fromUtf8("&Правка"));
    // Undo, redo and the clipboard act on the focused text area or edit box.
    auto onFocused = [](std::function<void(TextArea*)> onTextArea, std::function<void(QLineEdit*)> onLine) {
        return [onTextArea, onLine] {
            QWidget* focus = QApplication::focusWidget();
            if (auto* textArea = qobject_cast<TextArea*>(focus))
                onTextArea(textArea);
            else if (auto* line = qobject_cast<QLineEdit*>(focus))
                onLine(line);
        };
    };
    add(edit, "Отменить", -1, QKeySequence::Undo,
        onFocused([](TextArea* m) { m->undo(); }, [](QLineEdit* l) { l->undo(); }));
    add(edit, "Повторить", -1, QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
        onFocused([](TextArea* m) { m->redo(); }, [](QLineEdit* l) { l->redo(); }));
    edit->addSeparator();
    add(edit, "Вырезать", -1, {}, onFocused([](TextArea* m) { m->cut(); }, [](QLineEdit* l) { l->cut(); }));
    add(edit, "Копировать", -1, {}, onFocused([](TextArea* m) { m->copy(); }, [](QLineEdit* l) { l->copy(); }));
    add(edit, "Вставить", -1, {}, onFocused([](TextArea* m) { m->paste(); }, [](QLineEdit* l) { l->paste(); }));
    add(edit, "Выделить всё", -1, {},
        onFocused([](TextArea* m) { m->selectAll(); }, [](QLineEdit* l) { l->selectAll(); }));
    edit->addSeparator();
    add(edit, "Фсе ф памойку!", kPicClear, {}, press(Command::Clear));

    searchMenu_ = bar->addMenu(QString::fromUtf8("П&оиск"));
    add(searchMenu_, "Запустить поиск слов", kPicStart, QKeySequence(Qt::Key_F5), press(Command::StartSearch));
    addToDictionaryAction_ = add(searchMenu_, "Занести в словарь", kPicMerge, {}, press(Command::AddToDictionary));
    addLookAlikeEntries(searchMenu_);

    QMenu* help = bar->addMenu(QString::fromUtf8("&Справка"));
    add(help, "О программе", kPicAbout, QKeySequence(Qt::Key_F1), press(Command::About));

    // The menu entry follows its button's state.
    addToDictionaryAction_->setEnabled(button(Command::AddToDictionary)->isEnabled());
    button(Command::AddToDictionary)->installEventFilter(this);
    return bar;
}

void MainWindow::ShowReopenState(app::FileKind file) {
    QMenu* menu = fileReopenMenus_[static_cast<int>(file)];
    // Reading again needs a file to read, as on the status line.
    const auto& open = openFiles_[static_cast<int>(file)];
    if (menu) menu->menuAction()->setEnabled(open && !open->path.empty());
}

void MainWindow::SaveCurrentPage() {
    const int page = pages_->currentIndex();
    if (page == 0) button(Command::SaveDictionary)->click();
    if (page == 1) button(Command::SaveRules)->click();
    if (page == 2) button(Command::SaveText)->click();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button(Command::AddToDictionary) && event->type() == QEvent::EnabledChange)
        addToDictionaryAction_->setEnabled(button(Command::AddToDictionary)->isEnabled());
    return QWidget::eventFilter(watched, event);
}

void MainWindow::OpenFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        OpenFileAs(KindOfFile(absolute), absolute);
    }
}

void MainWindow::OpenFileAs(FileKind kind, const QString& path) {
    // The load command as if its dialog had answered with this file.
    dialogs_->AnswerNextOpenWith(PathFromQString(path));
    switch (kind) {
        case FileKind::Dictionary:
            pages_->setCurrentIndex(0);
            button(Command::LoadDictionary)->click();
            break;
        case FileKind::Rules:
            pages_->setCurrentIndex(1);
            button(Command::LoadRules)->click();
            break;
        case FileKind::Text:
            pages_->setCurrentIndex(2);
            button(Command::LoadText)->click();
            break;
    }
    dialogs_->AnswerNextOpenWith(std::nullopt);
}

static QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    OpenFiles(files);
}

}  // namespace zerkalon::ui
