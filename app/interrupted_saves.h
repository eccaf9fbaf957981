// A file beside which an interrupted save left a backup of its earlier
// content (storage/safe_save.h), met by a load in the window.
#pragma once

#include <string>

#include "app/window_port.h"

namespace zerkalon::app {

// Before a load of `path`: where such a backup is, asks whether to put the
// earlier content back or to remove the backup and keep the file as it is
// (what `zerkalon-cli --recover` and `--discard-backup` do). The question
// offers "Сохранить поверх" (the earlier content over the file), "Не
// сохранять" (the backup is not kept) and "Отмена", which leaves both and
// tells where the backup is. Errors of the recovery as SaveFile's.
void ResolveInterruptedSaves(WindowPort& window, const std::string& path);

std::string InterruptedSaveQuestion(const std::string& path, const std::string& backup);

}  // namespace zerkalon::app
