// Saves keep what a name stands for: a device, FIFO or pipe stays one, a
// hard link stays joined, a file keeps its owner, group and mode, a link
// keeps pointing where it points; a killed save leaves no stray file;
// concurrent writers keep each other's changes; reads refuse what is no
// regular file without waiting on it.
#include "storage/safe_save.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "storage/file_lock.h"
#include "storage/ini_file.h"
#include "tests/support/fs_helpers.h"

using namespace zerkalon;
namespace fs = std::filesystem;

namespace {

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Entries of the folder other than `keep`: what a save left behind.
std::vector<std::string> Strays(const test::TempDir& dir, std::initializer_list<std::string> keep) {
    std::vector<std::string> strays;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        const std::string name = entry.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) strays.push_back(name);
    }
    return strays;
}

int CauseOfSave(const std::string& path, const std::string& bytes) {
    try {
        SaveFile(path, bytes);
    } catch (const StorageError& e) {
        return CauseOf(e);
    }
    return 0;
}

}  // namespace

TEST(SafeSave, AFifoOrAPipeIsWrittenThroughNeverReplaced) {
    test::TempDir dir;
    const std::string fifo = dir.File("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] { got = test::Slurp(fifo); });
    SaveFile(fifo, "words\n");
    reader.join();
    EXPECT_EQ(got, "words\n");
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));

    // /proc/self/fd/N and /dev/fd/N name an open pipe, not a file to replace.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    for (const std::string prefix : {"/proc/self/fd/", "/dev/fd/"}) {
        SaveFile(prefix + std::to_string(ends[1]), "abc");
        char buffer[8] = {};
        ASSERT_EQ(::read(ends[0], buffer, sizeof buffer), 3) << prefix;
        EXPECT_STREQ(buffer, "abc");
    }
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_TRUE(Strays(dir, {"out.fifo"}).empty());
}

TEST(SafeSave, ACharacterDeviceStaysADevice) {
    test::TempDir dir;
    const std::string null = dir.File("null");
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node here";
    SaveFile(null, "gone");
    EXPECT_TRUE(S_ISCHR(StatOf(null).st_mode));
    EXPECT_EQ(StatOf(null).st_rdev, makedev(1, 3));
    EXPECT_EQ(test::Slurp(null), "");
}

TEST(SafeSave, AHardLinkedFileStaysOneFileUnderBothNames) {
    test::TempDir dir;
    const std::string a = dir.File("a.zkw"), b = dir.File("b.zkw");
    test::Spit(a, "old content that is longer\r\n");
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
    const ino_t inode = StatOf(a).st_ino;
    SaveFile(a, "new\r\n");
    EXPECT_EQ(test::Slurp(b), "new\r\n");
    EXPECT_EQ(StatOf(a).st_ino, inode);
    EXPECT_EQ(StatOf(b).st_nlink, 2u);
    EXPECT_TRUE(Strays(dir, {"a.zkw", "b.zkw"}).empty()) << "the backup of the old content stayed";

    // A write that fails part-way puts the old content back.
    SetSaveWriteLimiterForTesting([](std::size_t n) { return n / 2; });
    EXPECT_THROW(SaveFile(b, std::string(100000, 'x')), FileWriteError);
    SetSaveWriteLimiterForTesting(nullptr);
    EXPECT_EQ(test::Slurp(a), "new\r\n");
    EXPECT_TRUE(Strays(dir, {"a.zkw", "b.zkw"}).empty());
}

// Content handed over in pieces lands whole, or the file keeps its old
// content, whichever way it is saved: a new file, a replaced copy, or a
// hard-linked file overwritten in place.
TEST(SafeSave, ContentInPiecesLandsWholeOrNotAtAll) {
    const auto pieces = [](bool throwHalfway) -> ContentPieces {
        return [throwHalfway](const ContentWriter& write) {
            for (int i = 0; i < 8; ++i) {
                if (throwHalfway && i == 4) throw std::runtime_error("made up");
                if (!write(std::string(70000, static_cast<char>('a' + i)))) return;
            }
        };
    };
    std::string whole;
    for (int i = 0; i < 8; ++i) whole += std::string(70000, static_cast<char>('a' + i));
    for (const char* how : {"new", "replaced", "hard-linked"}) {
        SCOPED_TRACE(how);
        test::TempDir dir;
        const std::string file = dir.File("part.zkw"), link = dir.File("link.zkw");
        const bool existed = std::string(how) != "new";
        if (existed) test::Spit(file, "old\n");
        const bool linked = std::string(how) == "hard-linked";
        if (linked) {
            ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
        }
        const std::initializer_list<std::string> keep = {"part.zkw", "link.zkw"};

        EXPECT_THROW(SaveFile(file, pieces(true)), std::runtime_error);
        EXPECT_EQ(fs::exists(file) ? test::Slurp(file) : std::string("none"), existed ? "old\n" : "none");
        SetSaveWriteLimiterForTesting([](std::size_t n) { return n / 2; });
        EXPECT_THROW(SaveFile(file, pieces(false)), FileWriteError);
        SetSaveWriteLimiterForTesting(nullptr);
        EXPECT_EQ(fs::exists(file) ? test::Slurp(file) : std::string("none"), existed ? "old\n" : "none");
        EXPECT_TRUE(Strays(dir, keep).empty());

        SaveFile(file, pieces(false));
        EXPECT_EQ(test::Slurp(file), whole);
        if (linked) {
            EXPECT_EQ(test::Slurp(link), whole);
        }
        EXPECT_TRUE(Strays(dir, keep).empty());
    }
}

TEST(SafeSave, AFileKeepsItsOwnerGroupAndMode) {
    test::TempDir dir;
    const std::string path = dir.File("words.zkw");
    test::Spit(path, "old\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    const struct stat before = StatOf(path);
    SaveFile(path, "new\r\n");
    const struct stat after = StatOf(path);
    EXPECT_EQ(test::Slurp(path), "new\r\n");
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (!root) GTEST_SKIP() << "the other owner's case needs root";

    // Another user who may write the file but cannot give a copy root's
    // ownership writes it in place.
    const std::string rootsFile = dir.File("roots.zkw");
    test::Spit(rootsFile, "old\r\n");
    ASSERT_EQ(::chmod(rootsFile.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.Dir().c_str(), 0777), 0);
    const auto passed = test::RunUnprivileged([&] {
        SaveFile(rootsFile, "by nobody\r\n");
        return true;
    });
    ASSERT_TRUE(passed.has_value());
    EXPECT_TRUE(*passed);
    EXPECT_EQ(test::Slurp(rootsFile), "by nobody\r\n");
    EXPECT_EQ(StatOf(rootsFile).st_uid, 0u);
    EXPECT_EQ(StatOf(rootsFile).st_mode & 07777, 0666u);
    EXPECT_TRUE(Strays(dir, {"words.zkw", "roots.zkw"}).empty());
}

TEST(SafeSave, ALinkKeepsPointingAndADanglingOneGetsItsFile) {
    test::TempDir dir;
    fs::create_directory(dir.File("real"));
    const std::string target = dir.File("real/words.zkw"), link = dir.File("link.zkw");
    fs::create_symlink("real/words.zkw", link);  // relative, as users make them
    SaveFile(link, "created\r\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::Slurp(target), "created\r\n");
    SaveFile(link, "replaced\r\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "real/words.zkw");
    EXPECT_EQ(test::Slurp(target), "replaced\r\n");
}

TEST(SafeSave, RefusalsNameTheirCause) {
    test::TempDir dir;
    const std::string readOnly = dir.File("ro.zkw");
    test::Spit(readOnly, "old");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    struct Case {
        std::string path;
        int cause;
    };
    const Case cases[] = {
        {dir.Dir(), EISDIR},
        {readOnly, EACCES},
        {dir.File("missing/x.zkw"), ENOENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CauseOfSave(c.path, "new"), c.cause) << c.path;
        try {
            CheckSavable(c.path);
            ADD_FAILURE() << c.path << " passed the check";
        } catch (const FileCreateError& e) {
            EXPECT_EQ(CauseOf(e), c.cause) << c.path;
            EXPECT_EQ(e.what(), CannotCreateMessage(c.path));
        }
    }
    EXPECT_EQ(test::Slurp(readOnly), "old");
    EXPECT_NO_THROW(CheckSavable(dir.File("new.zkw")));
    EXPECT_FALSE(fs::exists(dir.File("new.zkw")));
}

// A save killed at any moment leaves the old or the new content, and no
// temporary file: the copy has no name until it is complete.
TEST(SafeSave, AKilledSaveLeavesNoTemporaryFile) {
    test::TempDir dir;
    const std::string path = dir.File("words.zkw");
    const std::string versions[2] = {std::string(4 << 20, 'a'), std::string(4 << 20, 'b')};
    test::Spit(path, versions[0]);
    for (int round = 0; round < 10; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 1;; ++i) SaveFile(path, versions[i % 2]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 7));
        ::kill(child, round % 2 ? SIGKILL : SIGTERM);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = test::Slurp(path);
        EXPECT_TRUE(now == versions[0] || now == versions[1]) << "round " << round;
        std::vector<std::string> strays = Strays(dir, {"words.zkw"});
        if (strays.size() == 1 && strays[0].starts_with(".zerkalon-save-")) {
            // The one window SIGKILL can hit: the complete copy is linked under
            // its temporary name and not yet renamed. It is whole, never a
            // part; anything else left behind is a fault.
            const std::string stray = test::Slurp(dir.File(strays[0]));
            EXPECT_TRUE(stray == versions[0] || stray == versions[1]) << "round " << round;
            strays.clear();
        }
        EXPECT_EQ(strays, std::vector<std::string>{}) << "round " << round;
    }
    // The next save clears a copy a kill left.
    SaveFile(path, versions[0]);
    EXPECT_EQ(Strays(dir, {"words.zkw"}), std::vector<std::string>{});
}

// A save of a hard-linked file killed in the middle of its in-place write:
// the child stops for good where the new content would start to go in.
TEST(SafeSave, AnInterruptedInPlaceSaveLeavesABackupThatIsListed) {
    test::TempDir dir;
    const std::string a = dir.File("a.zkw"), b = dir.File("b.zkw");
    test::Spit(a, "old\r\n");
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
    EXPECT_EQ(InterruptedSaveBackups(a), std::vector<std::string>{});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first write is the backup's, the second the file's own.
        SetSaveWriteLimiterForTesting([](std::size_t n) -> std::size_t {
            static int writes = 0;
            if (++writes == 2) ::_exit(0);
            return n;
        });
        SaveFile(a, "new\r\n");
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<std::string> backups = InterruptedSaveBackups(a);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(fs::path(backups[0]).parent_path(), dir.path);
    EXPECT_EQ(test::Slurp(backups[0]), "old\r\n");
    EXPECT_EQ(InterruptedSaveBackups(b), std::vector<std::string>{}) << "the backup is named for a.zkw only";

    // A later save leaves it: it may be the only whole copy of the old content.
    SaveFile(a, "newer\r\n");
    EXPECT_EQ(InterruptedSaveBackups(a), backups);
}

// The names in a folder that start so.
std::vector<std::string> NamesStarting(const test::TempDir& dir, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().starts_with(prefix)) names.push_back(e.path().filename().string());
    return names;
}

TEST(SafeSave, WithoutUnnamedFilesABackupKilledWhileWrittenIsNeverTakenForAWholeOne) {
    test::TempDir dir;
    const std::string a = dir.File("a.zkw"), b = dir.File("b.zkw");
    test::Spit(a, "old\r\n");
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);  // so the save is made in place, behind a backup
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetUnnamedFilesForTesting(false);
        // Killed as the backup's first byte is to be written.
        SetSaveWriteLimiterForTesting([](std::size_t) -> std::size_t { ::_exit(0); });
        SaveFile(a, "new\r\n");
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::Slurp(a), "old\r\n");
    EXPECT_EQ(InterruptedSaveBackups(a), std::vector<std::string>{}) << "an empty backup, reported as the old content";
    EXPECT_FALSE(NamesStarting(dir, ".zerkalon-save-").empty()) << "the partial backup under a temporary name";
    // The next save in the folder clears the leftover; a complete one made
    // so is named as a backup only once whole.
    SetUnnamedFilesForTesting(false);
    SaveFile(a, "newer\r\n");
    SetUnnamedFilesForTesting(true);
    EXPECT_EQ(test::Slurp(b), "newer\r\n");
    EXPECT_EQ(NamesStarting(dir, ".").size(), 0u);
}

TEST(SafeSave, TheLiveBackupOfASaveUnderWayElsewhereIsNotListed) {
    test::TempDir dir;
    const std::string a = dir.File("a.zkw"), b = dir.File("b.zkw");
    test::Spit(a, "old\r\n");
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file's own write (the second) takes a second, the backup beside it.
        SetSaveWriteLimiterForTesting([](std::size_t n) -> std::size_t {
            static int writes = 0;
            if (++writes == 2) std::this_thread::sleep_for(std::chrono::seconds(1));
            return n;
        });
        SaveFile(a, "new\r\n");
        ::_exit(0);
    }
    for (int k = 0; k < 100 && NamesStarting(dir, ".a.zkw.zerkalon-old-").empty(); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(NamesStarting(dir, ".a.zkw.zerkalon-old-").size(), 1u) << "the save under way has its backup";
    EXPECT_EQ(InterruptedSaveBackups(a), std::vector<std::string>{});
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::Slurp(a), "new\r\n");
}

TEST(SafeSave, AnInterruptedSaveIsRecoveredOrItsBackupDiscarded) {
    test::TempDir dir;
    const std::string a = dir.File("a.zkw"), b = dir.File("b.zkw");
    test::Spit(a, "partly rewritten");
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
    EXPECT_EQ(RecoverInterruptedSave(a), "");
    // Two killed saves: the earlier backup holds the content before both.
    test::Spit(dir.File(".a.zkw.zerkalon-old-bbbbbb"), "half");
    test::Spit(dir.File(".a.zkw.zerkalon-old-aaaaaa"), "old\r\n");
    const auto earlier = fs::last_write_time(dir.File(".a.zkw.zerkalon-old-bbbbbb")) - std::chrono::seconds(5);
    fs::last_write_time(dir.File(".a.zkw.zerkalon-old-aaaaaa"), earlier);
    EXPECT_EQ(RecoverInterruptedSave(a), dir.File(".a.zkw.zerkalon-old-aaaaaa"));
    EXPECT_EQ(test::Slurp(b), "old\r\n") << "put back in place: the hard link stays";
    EXPECT_EQ(InterruptedSaveBackups(a), std::vector<std::string>{});
    test::Spit(dir.File(".a.zkw.zerkalon-old-cccccc"), "older\r\n");
    EXPECT_EQ(DiscardInterruptedSaveBackups(a), std::vector<std::string>{dir.File(".a.zkw.zerkalon-old-cccccc")});
    EXPECT_EQ(test::Slurp(a), "old\r\n");
    EXPECT_EQ(InterruptedSaveBackups(a), std::vector<std::string>{});
}

TEST(SafeSave, OnlyBackupsOfTheFileItselfAreListed) {
    test::TempDir dir;
    const std::string file = dir.File("d.zkw");
    test::Spit(file, "new\r\n");
    for (const char* name : {
             ".d.zkw.zerkalon-old-AbC123",   // a backup
             ".d.zkw.zerkalon-old-xyz789",   // another
             ".d.zkw.zerkalon-old-AbC12",    // suffix too short
             ".d.zkw.zerkalon-old-AbC1234",  // too long
             ".d.zkw.zerkalon-old-AbC-23",   // not a suffix the save makes
             "d.zkw.zerkalon-old-AbC123",    // no leading dot
             ".xd.zkw.zerkalon-old-AbC123",  // another file's
             ".d.zk.zerkalon-old-AbC123",    // another file's
             ".zerkalon-save-AbC123",        // a save's temporary copy
         })
        test::Spit(dir.File(name), "old\r\n");
    fs::create_directory(dir.File(".d.zkw.zerkalon-old-Folder"));
    const std::vector<std::string> expected = {dir.File(".d.zkw.zerkalon-old-AbC123"),
                                               dir.File(".d.zkw.zerkalon-old-xyz789")};
    EXPECT_EQ(InterruptedSaveBackups(file), expected);

    // Through a symbolic link: beside the file it points to, where the save
    // writes.
    fs::create_directory(dir.File("links"));
    fs::create_symlink(file, dir.File("links/d.zkw"));
    EXPECT_EQ(InterruptedSaveBackups(dir.File("links/d.zkw")), expected);
    // A name without a folder stays without one.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path);
    EXPECT_EQ(InterruptedSaveBackups("d.zkw"),
              (std::vector<std::string>{".d.zkw.zerkalon-old-AbC123", ".d.zkw.zerkalon-old-xyz789"}));
    fs::current_path(before);
    EXPECT_EQ(InterruptedSaveBackups(dir.File("missing/d.zkw")), std::vector<std::string>{});
}

// Eight processes writing settings keys at once keep every key.
TEST(FolderLockTest, ConcurrentSettingsWritersKeepEveryKey) {
    test::TempDir dir;
    const std::string ini = dir.File("zerkalon.ini");
    constexpr int kWriters = 8, kKeys = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int k = 0; k < kKeys; ++k)
                IniFile(ini).WriteString("W" + std::to_string(w), "K" + std::to_string(k), std::to_string(k));
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) ::waitpid(child, nullptr, 0);
    IniFile read(ini);
    int kept = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k)
            kept += read.ReadString("W" + std::to_string(w), "K" + std::to_string(k), "") == std::to_string(k);
    EXPECT_EQ(kept, kWriters * kKeys);
}

TEST(FolderLockTest, NestsWithinAThreadAndExcludesOtherThreads) {
    test::TempDir dir;
    const std::string path = dir.File("x");
    int inside = 0, most = 0;
    auto worker = [&] {
        for (int i = 0; i < 200; ++i) {
            const FolderLock outer(path);
            const FolderLock inner(path);  // a save inside a merge
            most = std::max(most, ++inside);
            std::this_thread::yield();
            --inside;
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    EXPECT_EQ(most, 1);
}

TEST(ReadRegular, RefusesWhatIsNoRegularFileWithoutWaiting) {
    test::TempDir dir;
    const std::string fifo = dir.File("settings.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.File("big");
    test::Spit(big, std::string(100, 'x'));
    struct Case {
        std::string path;
        int cause;
    };
    const Case cases[] = {
        {fifo, kNotRegularFile},    {"/dev/zero", kNotRegularFile}, {dir.Dir(), EISDIR}, {big, EFBIG},
        {dir.File("none"), ENOENT},
    };
    for (const Case& c : cases) {
        try {
            ReadRegularFile(c.path, 99);
            ADD_FAILURE() << c.path;
        } catch (const FileOpenError& e) {
            EXPECT_EQ(CauseOf(e), c.cause) << c.path;
            EXPECT_EQ(e.what(), CannotOpenMessage(c.path));
        }
    }
    EXPECT_EQ(ReadRegularFile(big, 100), std::string(100, 'x'));
    // A settings file that is a FIFO reads as unreadable and is never written.
    IniFile ini(fifo);
    EXPECT_EQ(ini.ReadString("Sizes", "Top", "none"), "none");
    EXPECT_THROW(ini.WriteString("Sizes", "Top", "1"), SettingsWriteError);
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
}
