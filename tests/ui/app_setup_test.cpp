// The application's set-up: Qt's own texts in Russian, window captions as the
// windows give them.
#include "ui/app_setup.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/file_dialogs.h"

namespace {

// A button's text without its mnemonic marker.
QString Shown(const QAbstractButton* button) { return button->text().remove('&'); }

TEST(ApplicationSetUp, QtDialogButtonsSpeakRussian) {
    ASSERT_TRUE(zerkalon::ui::SetUpApplication(*qApp)) << "qtbase_ru.qm not found (qt6-translations-l10n)";
    QMessageBox box(QMessageBox::Question, "Zerkalon", "?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(Shown(box.button(QMessageBox::Cancel)), "Отмена");
    EXPECT_EQ(Shown(box.button(QMessageBox::Yes)), "Да");
    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Save);
    EXPECT_EQ(Shown(buttons.button(QDialogButtonBox::Open)), "Открыть");
    EXPECT_EQ(Shown(buttons.button(QDialogButtonBox::Save)), "Сохранить");
}

TEST(ApplicationSetUp, TheFileDialogListsItsFilesKindsInRussian) {
    ASSERT_TRUE(zerkalon::ui::SetUpApplication(*qApp));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    QFile words(dir.filePath("words.zkw"));
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    words.write("kot\r\n");
    words.close();
    zerkalon::ui::RussianFileKinds kinds;
    QFileDialog dialog;
    zerkalon::ui::SetUpFileDialog(dialog, false, {"zkw", "*.zkw", "*.zkw"}, kinds);
    dialog.setDirectory(dir.path());
    auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    // Type is the third column; the list is filled on a thread of its own.
    const auto kindOf = [&](const char* name) {
        return files->index(dir.filePath(name), 2).data().toString().toStdString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return kindOf("folder") == "Папка"; })) << kindOf("folder");
    // A file is named by the MIME database, in Russian as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !kindOf("words.zkw").empty(); }));
    EXPECT_EQ(kindOf("words.zkw").find("File"), std::string::npos) << kindOf("words.zkw");
    EXPECT_EQ(kinds.type(QFileInfo(QDir::rootPath())), "Диск");
    EXPECT_EQ(kinds.type(QFileInfo(dir.filePath("folder"))), "Папка");
    // Every open dialog offers all files too.
    auto* filter = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(filter, nullptr);
    QStringList offered;
    for (int i = 0; i < filter->count(); ++i) offered << filter->itemText(i);
    EXPECT_EQ(offered, QStringList({"*.zkw", "Все файлы (*)"}));
}

TEST(ApplicationSetUp, CaptionsGetNoProgramNameAppended) {
    zerkalon::ui::SetUpApplication(*qApp);
    EXPECT_EQ(QCoreApplication::applicationName(), "Zerkalon");
    // Qt appends the display name to every other caption only when one was
    // set; unset, it just follows the application name.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("probe");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
    QCoreApplication::setApplicationName(name);
}

}  // namespace
