// Saves of the four kinds of file the program writes (dictionary, rules,
// source text, settings) under the faults a desktop meets: a full disk, a
// folder that is gone or goes away during the save, a read-only file or
// folder, and the program killed in the middle of a save. In every case the
// file holds either its old content or the new one, never a mix, and a failed
// save says so with the file layer's error.
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "engine/errors.h"
#include "engine/rules_table.h"
#include "storage/data_files.h"
#include "storage/ini_file.h"
#include "storage/safe_save.h"
#include "storage/settings.h"
#include "tests/app/fake_window.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;
namespace fs = std::filesystem;

namespace {

// One kind of saved file: the input a save of a given size and variant takes
// (the text area's text, the rules, the settings value), the file it writes,
// and the save itself as the user's command runs it.
struct Kind {
    const char* name;
    const char* fileName;
    std::function<std::string(std::size_t size, int variant)> input;
    std::function<std::string(std::size_t size, int variant)> content;
    // Saves `input` into `path`; the commands that store the path in the
    // settings file use `appDir` for it.
    std::function<void(const std::string& path, const std::string& appDir, const std::string& input)> save;
    void Save(const std::string& path, const std::string& appDir, std::size_t size, int variant) const {
        save(path, appDir, input(size, variant));
    }
};

void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

// Sorted, distinct lines with CR LF, so tidying the dictionary keeps them.
std::string Lines(std::size_t size, int variant, const char* pattern) {
    std::string text;
    char line[64];
    for (int i = 0; text.size() < size; ++i) {
        std::snprintf(line, sizeof line, pattern, variant, i);
        text += line;
    }
    return text;
}

std::string DictionaryText(std::size_t size, int variant) { return Lines(size, variant, "w%d%09d\r\n"); }
std::string RulesText(std::size_t size, int variant) { return Lines(size, variant, "r%d%09d=x\r\n"); }
std::string SourceText(std::size_t size, int variant) { return Lines(size, variant, "text %d line %d\n"); }
std::string SettingsValue(std::size_t size, int variant) { return std::string(size, static_cast<char>('a' + variant)); }
std::string SettingsFile(std::size_t size, int variant) {
    return "[Files]\r\nDictionary=" + SettingsValue(size, variant) + "\r\n";
}

// The path the settings file of `appDir` stores for the dictionary or rules.
std::string StoredPath(const std::string& appDir, const char* key) {
    return IniFile(SettingsPath(appDir)).ReadString(kFilesSection, key, "<none>");
}

const Kind kKinds[] = {
    {"Dictionary", "words.zkw", DictionaryText, DictionaryText,
     [](const std::string& path, const std::string& appDir, const std::string& input) {
         test::FakeDialogs dialogs;
         dialogs.answers.push_back(path);
         test::FakeWindow window;
         window.answers.push_back(app::Answer::Overwrite);  // the file may be there already
         window.dictionary.text = input;
         app::SaveDictionaryCommand(window, dialogs, appDir);
     }},
    {"Rules", "rules.zkp", RulesText, RulesText,
     [](const std::string& path, const std::string& appDir, const std::string& input) {
         test::FakeDialogs dialogs;
         dialogs.answers.push_back(path);
         test::FakeWindow window;
         window.answers.push_back(app::Answer::Overwrite);  // the file may be there already
         window.rules.Strings().SetText(input);
         app::SaveRulesCommand(window, dialogs, appDir);
     }},
    {"Text", "source.txt", SourceText, SourceText,
     [](const std::string& path, const std::string&, const std::string& input) { SaveTextFile(input, path); }},
    {"Settings", "zerkalon.ini", SettingsValue, SettingsFile,
     [](const std::string& path, const std::string&, const std::string& input) {
         IniFile(path).WriteString(kFilesSection, kDictionaryKey, input);
     }},
};

// A small tmpfs mounted over a folder in a mount namespace private to this
// test process; Error() tells why it could not be made (the test skips).
class SmallDisk {
public:
    SmallDisk(const std::string& folder, std::size_t bytes) : folder_(folder) {
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            error_ = "no private mount namespace";
            return;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            error_ = "mounts not private";
            return;
        }
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            error_ = "tmpfs mount refused";
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    const std::optional<std::string>& Error() const { return error_; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::optional<std::string> error_;
};

// Entries a save may have left in the folder besides the file it saved.
std::size_t TempFiles(const std::string& folder, const std::string& saved = "") {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string() != saved && entry.path().filename().string() != "zerkalon.ini") ++n;
    return n;
}

// True while `pid` holds the unnamed copy a save writes in `folder` open
// (Linux shows it as "FOLDER/#INODE (deleted)").
bool SaveUnderWay(pid_t pid, const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        const std::string target = fs::read_symlink(entry.path(), linkError).string();
        if (target.starts_with(folder + "/#") || target.starts_with(folder + "/.zerkalon-")) return true;
    }
    return false;
}

// What a failed save raises: the settings file wraps the file layer's errors.
bool IsSaveError(const std::exception& e) {
    return dynamic_cast<const FileWriteError*>(&e) || dynamic_cast<const FileCreateError*>(&e) ||
           dynamic_cast<const SettingsWriteError*>(&e);
}

class SaveFaults : public ::testing::TestWithParam<Kind> {
protected:
    test::TempDir appFolder, dataFolder;
    std::string appDir = appFolder.Dir();
    std::string Target() const { return dataFolder.File(GetParam().fileName); }

    // Runs the save and returns the message of the error it raised (empty
    // when it succeeded, "not a save error: ..." for anything else).
    std::string SaveExpectingError(const std::string& path, std::size_t size, int variant) {
        try {
            GetParam().Save(path, appDir, size, variant);
        } catch (const std::exception& e) {
            return IsSaveError(e) ? e.what() : std::string("not a save error: ") + e.what();
        }
        return {};
    }
    // A failed data-file command stores no path in the settings.
    void ExpectNothingStored() {
        EXPECT_EQ(StoredPath(appDir, kDictionaryKey), "<none>");
        EXPECT_EQ(StoredPath(appDir, kRulesKey), "<none>");
    }
};

// Set while a fault that strikes in the middle of a write is armed.
std::function<void()> g_midWriteFault;
std::size_t FaultThenWriteAll(std::size_t requested) {
    if (g_midWriteFault) std::exchange(g_midWriteFault, nullptr)();
    return requested;
}

}  // namespace

TEST_P(SaveFaults, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile) {
    SmallDisk disk(dataFolder.Dir(), 256 << 10);
    if (disk.Error()) GTEST_SKIP() << *disk.Error();
    const Kind& kind = GetParam();
    kind.Save(Target(), appDir, 16 << 10, 0);
    ASSERT_EQ(test::Slurp(Target()), kind.content(16 << 10, 0));
    fs::remove(SettingsPath(appDir));

    const std::string error = SaveExpectingError(Target(), 1 << 20, 1);
    EXPECT_EQ(error, kind.name == std::string("Settings") ? UnableToWriteMessage(Target()) : kIncompleteWriteMessage);
    EXPECT_EQ(test::Slurp(Target()), kind.content(16 << 10, 0));
    EXPECT_EQ(TempFiles(dataFolder.Dir(), GetParam().fileName), 0u);
    ExpectNothingStored();
    // Room made again, the same save goes through.
    kind.Save(Target(), appDir, 64 << 10, 1);
    EXPECT_EQ(test::Slurp(Target()), kind.content(64 << 10, 1));
}

TEST_P(SaveFaults, AFolderThatIsGoneIsNotRecreated) {
    const std::string folder = dataFolder.File("gone");
    const std::string path = folder + "/" + GetParam().fileName;
    const std::string error = SaveExpectingError(path, 100, 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("not a save error"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(folder));
    ExpectNothingStored();
}

TEST_P(SaveFaults, AFolderRemovedDuringTheSaveFailsTheSave) {
    GetParam().Save(Target(), appDir, 1000, 0);
    fs::remove(SettingsPath(appDir));
    const std::string folder = dataFolder.Dir();
    g_midWriteFault = [folder] { fs::remove_all(folder); };
    SetSaveWriteLimiterForTesting(FaultThenWriteAll);
    const std::string error = SaveExpectingError(Target(), 1000, 1);
    SetSaveWriteLimiterForTesting(nullptr);
    EXPECT_FALSE(g_midWriteFault) << "the fault never struck";
    EXPECT_FALSE(error.empty()) << "reported as saved into a folder that no longer exists";
    EXPECT_EQ(error.find("not a save error"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(folder));
    ExpectNothingStored();
}

TEST_P(SaveFaults, AFolderMovedAwayDuringTheSaveKeepsItsOldFileAndNoTemporaryFile) {
    const Kind& kind = GetParam();
    kind.Save(Target(), appDir, 1000, 0);
    fs::remove(SettingsPath(appDir));
    const std::string folder = dataFolder.Dir();
    const std::string moved = appFolder.File("moved");
    g_midWriteFault = [folder, moved] { fs::rename(folder, moved); };
    SetSaveWriteLimiterForTesting(FaultThenWriteAll);
    const std::string error = SaveExpectingError(Target(), 1000, 1);
    SetSaveWriteLimiterForTesting(nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(test::Slurp(moved + "/" + kind.fileName), kind.content(1000, 0));
    EXPECT_EQ(TempFiles(moved, kind.fileName), 0u);
    ExpectNothingStored();
}

TEST_P(SaveFaults, AReadOnlyFileOrFolderIsRefusedAndKeepsTheOldFile) {
    const Kind& kind = GetParam();
    kind.Save(Target(), appDir, 1000, 0);
    fs::remove(SettingsPath(appDir));
    fs::permissions(Target(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string error = SaveExpectingError(Target(), 2000, 1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("not a save error"), std::string::npos) << error;
    EXPECT_EQ(test::Slurp(Target()), kind.content(1000, 0));
    ExpectNothingStored();

    fs::permissions(Target(), fs::perms::owner_write, fs::perm_options::add);
    test::ReadOnlyMount readOnly(dataFolder.Dir());
    SKIP_UNLESS_READ_ONLY(readOnly);
    error = SaveExpectingError(Target(), 2000, 1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("not a save error"), std::string::npos) << error;
    EXPECT_EQ(test::Slurp(Target()), kind.content(1000, 0));
    ExpectNothingStored();
}

// A child saves two large versions in turn until it is killed, at a random
// moment or just after a save has begun; the file must then hold the first
// save's content or one of the two versions whole, and nothing else may be
// left in the folder.
TEST_P(SaveFaults, AKilledSaveLeavesTheOldOrTheNewFileNeverAMix) {
    const Kind& kind = GetParam();
    constexpr std::size_t kSize = 2 << 20;
    kind.Save(Target(), appDir, 1000, 0);
    const std::string first = kind.content(1000, 0);
    const std::string versions[2] = {kind.content(kSize, 0), kind.content(kSize, 1)};
    // Made before the child starts, so the kills strike the saves, not the preparation.
    const std::string inputs[2] = {kind.input(kSize, 0), kind.input(kSize, 1)};

    std::mt19937 random(12345);
    int midSave = 0;
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) {
                try {
                    kind.save(Target(), appDir, inputs[i % 2]);
                } catch (...) {
                    ::_exit(3);
                }
            }
        }
        if (round % 2 == 0) {
            // Strike soon after a temporary file shows up: in the write, the flush or the rename.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!SaveUnderWay(child, dataFolder.Dir()) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            if (SaveUnderWay(child, dataFolder.Dir())) ++midSave;
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 80000));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";

        const std::string now = test::Slurp(Target());
        EXPECT_TRUE(now == first || now == versions[0] || now == versions[1])
            << "round " << round << ": a file of " << now.size() << " bytes that is no whole version";
        // The one step a kill can strike with a name left: the complete copy
        // linked under its temporary name, not yet renamed. That copy is whole,
        // and the next save clears it; anything else left behind is a fault.
        for (const auto& entry : fs::directory_iterator(dataFolder.Dir())) {
            const std::string name = entry.path().filename().string();
            if (name == kind.fileName || name == "zerkalon.ini") continue;
            const std::string left = test::Slurp(entry.path().string());
            EXPECT_TRUE(name.starts_with(".zerkalon-save-") && (left == versions[0] || left == versions[1]))
                << "round " << round << ": " << name << " left behind";
        }
    }
    // A save after the kills leaves nothing else in the folder.
    kind.Save(Target(), appDir, 1000, 0);
    EXPECT_EQ(TempFiles(dataFolder.Dir(), kind.fileName), 0u) << "a leftover copy outlived the next save";
    std::cout << kind.name << ": " << midSave << " of " << kRounds << " kills struck a save under way\n";
}

INSTANTIATE_TEST_SUITE_P(EveryFileKind, SaveFaults, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });
