/*
 * Fills the window at start-up from the rules file and then the dictionary file, and reads the
 * stored settings last. Both loads go through one shared step that picks a path, loads it and
 * shows its name. A failure doesn't stop the sequence: the first one is kept in the result and the
 * rest still runs.
 */
#include "app/start_up.h"

#include <unistd.h>

#include "app/commands.h"
#include "app/interrupted_saves.h"
#include "engine/errors.h"
#include "storage/app_dir.h"
#include "storage/data_files.h"
#include "storage/file_io.h"
#include "storage/file_stamp.h"
#include "storage/settings.h"
#include "storage/text_files.h"

namespace zerkalon::app {
namespace {

// The file to load at start-up, or "" when neither exists.
std::string StartUpChoice(const std::string& configured, const std::string& defaultPath) {
    // A configured path where no file exists falls through to the default without an error.
    if (IsExistingFile(configured)) return configured;
    if (IsExistingFile(defaultPath)) return defaultPath;
    return {};
}

}  // namespace

StartUp RunStartUp(WindowPort& window, const std::string& appDir) {
    StartUp result;
    const auto step = [&](FileKind file, const std::string& configured, const char* defaultName, auto&& load) {
        const std::string path = StartUpChoice(configured, AppFile(appDir, defaultName));
        if (path.empty()) {
            window.ShowFileName(file, kFileNotFound, PathForm::AsGiven);
            return;
        }
        // The name is shown after the load, so a file that fails to load doesn't get its name
        // shown here. Error is caught inside the step, which lets the dictionary load even when
        // the rules failed.
        try {
            ResolveInterruptedSaves(window, path);
            load(path);
            window.ShowFileName(file, path, PathForm::AsGiven);
        } catch (const Error&) {
            // If both files fail, the rules' error is the one kept, since that step runs first.
            if (!result.fileError) result.fileError = std::current_exception();
        }
    };
    step(FileKind::Rules, ReadFilePath(appDir, kRulesKey), kDefaultRulesName, [&](const std::string& path) {
        // The stamp is taken before the read: if another program changes the file in between, the
        // stamp is the older one and a later save can notice the change.
        const auto stamp = StampOf(path);
        const LoadedData data = ReadDataFile(path);
        window.Rules().Strings().SetText(data.working);
        window.RulesReplaced();
        FileOpened(window, FileKind::Rules, path, data.format, stamp, data.cut);
    });
    step(FileKind::Dictionary, ReadFilePath(appDir, kDictionaryKey), kDefaultDictionaryName,
         [&](const std::string& path) {
             const auto stamp = StampOf(path);
             const LoadedData data = ReadDataFile(path);
             ShowDictionary(window, data.working);
             FileOpened(window, FileKind::Dictionary, path, data.format, stamp, data.cut);
         });
    result.settings = ReadWindowSettings(appDir);
    // A settings file that is there but cannot be read (a FIFO, a device, a
    // folder, no permission) gives the defaults without waiting on it; the
    // user is told why.
    const std::string settingsPath = SettingsPath(appDir);
    // F_OK tests existence alone, so a missing settings file is no error, while one without read
    // permission still reaches the trial read. An earlier rules or dictionary error skips this
    // check.
    if (!result.fileError && ::access(settingsPath.c_str(), F_OK) == 0) {
        try {
            (void)ReadFileBytes(settingsPath, {.maxBytes = 1, .regularOnly = true});
        } catch (const Error&) {
            result.fileError = std::current_exception();
        }
    }
    // What start-up shows is what the files hold.
    for (const FileKind file : {FileKind::Dictionary, FileKind::Rules, FileKind::SourceText})
        window.SetEdited(file, false);
    return result;
}

void RunClose(const std::string& appDir, const WindowSettings& settings) { WriteWindowSettings(appDir, settings); }

}  // namespace zerkalon::app
