/*
 * Settles leftover backups before a load reads the file: with none it stays silent, otherwise one
 * question leads to recovery, removal or a plain notice.
 */
#include "app/interrupted_saves.h"

#include <vector>

#include "app/commands.h"
#include "storage/safe_save.h"

namespace zerkalon::app {

std::string InterruptedSaveQuestion(const std::string& path, const std::string& backup) {
    return "Прерванное сохранение файла " + path + " оставило его прежнее содержимое в " + backup +
           ", а сам файл может быть записан не до конца. «Сохранить поверх» вернёт прежнее содержимое в файл; "
           "«Не сохранять» удалит копию, оставив файл как есть.";
}

void ResolveInterruptedSaves(WindowPort& window, const std::string& path) {
    const std::vector<std::string> backups = InterruptedSaveBackups(path);
    if (backups.empty()) return;
    // The question names just the first backup, even when the list holds several.
    switch (window.Ask(InterruptedSaveQuestion(path, backups.front()),
                       {Answer::Overwrite, Answer::Discard, Answer::Cancel})) {
        case Answer::Overwrite:
            // Callers stamp and read the file after this returns, so they see the restored
            // content.
            RecoverInterruptedSave(path);
            return;
        case Answer::Discard:
            DiscardInterruptedSaveBackups(path);
            return;
        default:
            // Cancelling does not stop the load, which goes on with the file as it stands.
            for (const std::string& backup : backups) window.Tell(InterruptedSaveNote(path, backup));
    }
}

}  // namespace zerkalon::app
