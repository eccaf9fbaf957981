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
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "app/commands.h"
#include "ui/error_display.h"
#include "ui/file_dialogs.h"
#include "ui/images.h"
#include "ui/look_alike_marks.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

namespace zerkalon::ui {

FileKind KindOfFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("zkw")) return FileKind::Dictionary;
    if (suffix == QLatin1String("zkp")) return FileKind::Rules;
    return FileKind::SourceText;
}

QMenuBar* MainWindow::BuildMenuBar() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    auto press = [this](Command command) { return [this, command] { button(command)->click(); }; };
    auto add = [&](QMenu* menu, const char* text, int picture, const QKeySequence& keys, std::function<void()> run) {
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
    // Saving is per page: the dictionary page saves the dictionary, the rules
    // page the rules. "Сохранить" writes the page's file in place once it has
    // one; "Сохранить как…" always asks for the name.
    saveAction_ = add(fileMenu_, "Сохранить", kPicSave, QKeySequence::Save, [this] { SaveCurrentPage(false); });
    add(fileMenu_, "Сохранить как…", -1, QKeySequence(QStringLiteral("Ctrl+Shift+S")),
        [this] { SaveCurrentPage(true); });
    add(fileMenu_, "Сохранить словарь…", kPicSave, {}, press(Command::SaveDictionary));
    add(fileMenu_, "Сохранить правила…", kPicSave, {}, press(Command::SaveRules));
    add(fileMenu_, "Сохранить текст", kPicSave, {}, press(Command::SaveText));
    fileMenu_->addSeparator();
    // Entries about how files are read and written (their encodings) go here.
    encodingSection_ = fileMenu_->addSeparator();
    // Each file's reading in another encoding, as its status line offers it:
    // the same entries, so the check marks agree.
    const std::pair<FileKind, const char*> reopens[] = {
        {FileKind::SourceText, "Открыть текст в кодировке"},
        {FileKind::Dictionary, "Открыть словарь в кодировке"},
        {FileKind::Rules, "Открыть правила в кодировке"},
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
    // Undo and redo act on the edit box being typed in, else on the current
    // page's text area, wherever the focus is (a tool button, the tabs, the
    // progress window just closed); the clipboard acts on the focused one.
    auto onFocused = [](const std::function<void(TextArea*)>& onTextArea,
                        const std::function<void(QLineEdit*)>& onLine) {
        return [onTextArea, onLine] {
            QWidget* focus = QApplication::focusWidget();
            if (auto* textArea = qobject_cast<TextArea*>(focus))
                onTextArea(textArea);
            else if (auto* line = qobject_cast<QLineEdit*>(focus))
                onLine(line);
        };
    };
    auto onUndoTarget = [this](const std::function<void(TextArea*)>& onTextArea,
                               const std::function<void(QLineEdit*)>& onLine) {
        return [this, onTextArea, onLine] {
            if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                onLine(line);
            else if (TextArea* textArea = CurrentTextArea())
                onTextArea(textArea);
        };
    };
    QAction* undo = add(edit, "Отменить", -1, QKeySequence::Undo,
                        onUndoTarget([](TextArea* m) { m->undo(); }, [](QLineEdit* l) { l->undo(); }));
    QAction* redo = add(edit, "Повторить", -1, QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                        onUndoTarget([](TextArea* m) { m->redo(); }, [](QLineEdit* l) { l->redo(); }));
    // The open menu shows whether there is anything to undo or redo; closed,
    // the entries stay enabled so that their keys always reach the handler.
    connect(edit, &QMenu::aboutToShow, this, [this, undo, redo] {
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        TextArea* textArea = CurrentTextArea();
        undo->setEnabled(line ? line->isUndoAvailable() : textArea && textArea->CanUndo());
        redo->setEnabled(line ? line->isRedoAvailable() : textArea && textArea->CanRedo());
    });
    connect(edit, &QMenu::aboutToHide, this, [undo, redo] {
        // After the chosen entry has been triggered.
        QTimer::singleShot(0, undo, [undo, redo] {
            undo->setEnabled(true);
            redo->setEnabled(true);
        });
    });
    edit->addSeparator();
    add(edit, "Вырезать", -1, {}, onFocused([](TextArea* m) { m->cut(); }, [](QLineEdit* l) { l->cut(); }));
    add(edit, "Копировать", -1, {}, onFocused([](TextArea* m) { m->copy(); }, [](QLineEdit* l) { l->copy(); }));
    add(edit, "Вставить", -1, {}, onFocused([](TextArea* m) { m->paste(); }, [](QLineEdit* l) { l->paste(); }));
    add(edit, "Выделить всё", -1, {},
        onFocused([](TextArea* m) { m->selectAll(); }, [](QLineEdit* l) { l->selectAll(); }));
    edit->addSeparator();
    add(edit, "Найти…", -1, QKeySequence::Find, [this] { onFind(); });
    findNextAction_ = add(edit, "Найти далее", -1, {}, [this] { onFindNext(); });
    findPreviousAction_ = add(edit, "Найти ранее", -1, {}, [this] { onFindPrevious(); });
    add(edit, "Заменить…", -1, QKeySequence(QStringLiteral("Ctrl+H")), [this] { onReplace(); });
    edit->addSeparator();
    add(edit, "Фсе ф памойку!", kPicClear, {}, press(Command::Clear));

    searchMenu_ = bar->addMenu(QString::fromUtf8("П&оиск"));
    add(searchMenu_, "Запустить поиск слов", kPicStart, QKeySequence(Qt::Key_F5), press(Command::StartSearch));
    addToDictionaryAction_ = add(searchMenu_, "Занести в словарь", kPicMerge, {}, press(Command::AddToDictionary));
    addLookAlikeEntries(searchMenu_);
    // F3 finds the next match while no look-alike words are listed (then it
    // visits them, and Ctrl+G finds).
    AssignFindKeys(false);
    connect(lookAlikeMarks_, &LookAlikeMarks::countChanged, this, [this](int count) { AssignFindKeys(count > 0); });

    QMenu* help = bar->addMenu(QString::fromUtf8("&Справка"));
    add(help, "О программе", kPicAbout, QKeySequence(Qt::Key_F1), press(Command::About));

    // The menu entry follows its button's state.
    addToDictionaryAction_->setEnabled(button(Command::AddToDictionary)->isEnabled());
    button(Command::AddToDictionary)->installEventFilter(this);
    return bar;
}

void MainWindow::ShowReopenState(FileKind file) {
    QMenu* menu = fileReopenMenus_[static_cast<int>(file)];
    // Reading again needs a file to read, as on the status line.
    const auto& open = openFiles_[static_cast<int>(file)];
    if (menu) menu->menuAction()->setEnabled(open && !open->path.empty());
}

void MainWindow::SaveCurrentPage(bool askForName) {
    switch (pages_->currentIndex()) {
        case 0:
            Guarded(this, [this, askForName] {
                if (app::SaveDictionaryCommand(*this, *dialogs_, userDir_, askForName))
                    rememberRecentFile(FileKind::Dictionary);
            });
            break;
        case 1:
            Guarded(this, [this, askForName] {
                if (app::SaveRulesCommand(*this, *dialogs_, userDir_, askForName)) rememberRecentFile(FileKind::Rules);
            });
            break;
        default:
            if (askForName)
                onSaveTextAs();
            else
                onSaveText();
            break;
    }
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
        case FileKind::SourceText:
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
