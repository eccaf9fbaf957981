// The application's set-up: Qt's own texts in Russian, window captions as the
// windows give them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

#include "app_setup.h"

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
