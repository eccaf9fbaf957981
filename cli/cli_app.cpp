#include "cli/cli_app.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_io.h"
#include "cli/cli_modes.h"
#include "cli/cli_options.h"
#include "cli/terminal_progress.h"
#include "engine/rules_table.h"
#include "storage/app_dir.h"
#include "storage/errors.h"
#include "storage/file_lock.h"
#include "storage/safe_save.h"

namespace zerkalon::cli {
namespace {

// --recover FILE, --discard-backup FILE.
int ResolveInterruptedSave(const CliOptions& o) {
    const std::string& path = o.recover ? *o.recover : *o.discardBackup;
    try {
        if (o.recover) {
            const std::string backup = RecoverInterruptedSave(path);
            if (backup.empty()) throw FileProblem{"'" + path + "' has no backup of an interrupted save"};
            std::printf("put the earlier content of '%s' back from '%s'\n", path.c_str(), backup.c_str());
        } else {
            const std::vector<std::string> removed = DiscardInterruptedSaveBackups(path);
            if (removed.empty()) throw FileProblem{"'" + path + "' has no backup of an interrupted save"};
            for (const std::string& backup : removed) std::printf("removed '%s'\n", backup.c_str());
        }
    } catch (const LockWaitCancelled&) {
        throw;
    } catch (const StorageError& e) {
        const std::string cause = CauseText(e);
        throw FileProblem{"cannot " + std::string(o.recover ? "recover '" : "discard the backup of '") + path +
                          "': " + (cause.empty() ? std::string(e.what()) : cause)};
    }
    return kExitCompleted;
}

// The modes' common start: signals, the lock wait, the files' paths and
// the rules, then the mode's own function.
int Main(const CliOptions& o) {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    // A lock another program holds is waited on aloud, and Ctrl+C gives up.
    SetLockWaitHandler({
        .waiting =
            [](const std::string& path) {
                std::fprintf(stderr, "zerkalon-cli: waiting for %s, locked by another zerkalon-cli\n", path.c_str());
            },
        .cancelled = [] { return TerminalProgress::interrupted != 0; },
        .waited = {},
    });

    if (o.recover || o.discardBackup) return ResolveInterruptedSave(o);

    if (o.partial) return RunPartialMode(o);

    // Inputs, all read before anything runs or is written.
    // The default files are the user's own, as the window keeps them.
    const std::string userDir = o.rules && o.dict ? std::string() : UserFilesDir(AppDir());
    const std::string rulesPath = o.rules ? *o.rules : AppFile(userDir, kDefaultRulesName);
    const std::string dictPath = o.dict ? *o.dict : AppFile(userDir, kDefaultDictionaryName);
    try {
        CheckAddTarget(o, dictPath, rulesPath);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "zerkalon-cli: %s\nTry 'zerkalon-cli --help'.\n", e.message.c_str());
        return kExitUsage;
    }
    // --encoding names the source text's encoding; the rules and the
    // dictionary are always read in the encoding they show.
    RulesTable rules;
    rules.Strings().SetText(ReadDataFileAt(rulesPath, ReadAll(rulesPath, kRulesBound)).working);
    if (o.lookAlike != LookAlikeCommand::None) return RunLookAlikeCommand(o, rules, dictPath);

    return RunSearchMode(o, rules, dictPath);
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
    CliOptions o;
    try {
        o = ParseCommandLine(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "zerkalon-cli: %s\nTry 'zerkalon-cli --help'.\n", e.message.c_str());
        return kExitUsage;
    }
    if (o.help) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitCompleted;
    }
    if (o.version) {
        std::printf("zerkalon-cli %s\n", ZERKALON_VERSION);
        return kExitCompleted;
    }
    try {
        return Main(o);
    } catch (const LockWaitCancelled&) {
        return Interruption();
    } catch (const FileProblem& e) {
        std::fprintf(stderr, "zerkalon-cli: %s\n", e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zerkalon-cli: %s\n", e.what());
    }
    return kExitUsage;
}

}  // namespace zerkalon::cli
