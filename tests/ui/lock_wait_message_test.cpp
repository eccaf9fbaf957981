// A save in the window that meets a lock another program holds: the window
// keeps answering, shows a message after a second, and its Cancel gives the
// wait up.
#include "ui/lock_wait_message.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include "storage/file_lock.h"
#include "tests/support/fs_helpers.h"

namespace {

TEST(LockWaitMessage, TheWindowWaitsForALockWithAMessageItsUserMayCancel) {
    test::TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();  // another program, holding the folder's lock
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open(dir.Dir().c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        [[maybe_unused]] const auto sent = ::write(ready[1], "x", 1);
        ::sleep(60);
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    zerkalon::ui::InstallLockWaitMessage();
    bool shown = false, answered = false;
    // What the user sees 1.5 s into the wait; then Cancel.
    QTimer::singleShot(1500, [&] {
        answered = true;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* message = qobject_cast<QProgressDialog*>(w);
            if (!message || message->objectName() != QStringLiteral("lockWaitMessage")) continue;
            shown = message->isVisible() && message->labelText().contains(QStringLiteral("занят другой программой"));
            message->cancel();
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(zerkalon::FolderLock lock(dir.File("d.zkw")), zerkalon::LockWaitCancelled);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(answered) << "the window's events went on during the wait";
    EXPECT_TRUE(shown);
    EXPECT_LT(waited, std::chrono::seconds(5));
    zerkalon::SetLockWaitHandler({});
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Once the other program is gone the lock is taken at once.
    EXPECT_TRUE(zerkalon::FolderLock(dir.File("d.zkw")).Held());
}

}  // namespace
