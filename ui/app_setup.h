// The application object's set-up before any window is built: the program's
// name, and Qt's own texts (dialog buttons, file dialogs, context menus) in
// Russian like the rest of the program.
//
// No application display name is set: Qt would append " — Zerkalon" to every
// window caption that differs from it, and each window has a caption of its
// own ("Обработка", "About", "Внимание").
#pragma once

class QCoreApplication;

namespace zerkalon::ui {

// Names the application "Zerkalon" and loads Qt's Russian translations. False
// when the translations are not installed (Debian: qt6-translations-l10n);
// the program then runs with Qt's English texts.
bool SetUpApplication(QCoreApplication& app);

}  // namespace zerkalon::ui
