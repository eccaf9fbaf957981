/*
 * Shows a progress dialog during a file-lock wait by means of three callbacks that share the
 * pointer held by Message(). `waiting` creates the dialog, `cancelled` lets events run and reports
 * the Cancel button, and `waited` destroys the dialog. Each checks the thread first, because
 * widgets may be used only on the application's thread.
 */
#include "ui/lock_wait_message.h"

#include <memory>
#include <string>

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

#include "storage/file_lock.h"

namespace zerkalon::ui {
namespace {

// The message of the wait under way on the window's thread, if any.
std::unique_ptr<QProgressDialog>& Message() {
    static std::unique_ptr<QProgressDialog> message;
    return message;
}

bool OnWindowThread() { return qApp && QThread::currentThread() == qApp->thread(); }

}  // namespace

void InstallLockWaitMessage() {
    SetLockWaitHandler({
        .waiting =
            [](const std::string& path) {
                if (!OnWindowThread()) return;
                // The range 0 to 0 makes the bar a busy indicator, as the length of the wait is
                // unknown.
                auto message = std::make_unique<QProgressDialog>(
                    QString::fromUtf8(("Файл " + path +
                                       " занят другой программой (zerkalon-cli или другим окном Zerkalon). "
                                       "Ожидание…")
                                          .c_str()),
                    QString::fromUtf8("Отмена"), 0, 0, QApplication::activeWindow());
                message->setObjectName(QStringLiteral("lockWaitMessage"));
                message->setWindowTitle(QStringLiteral("Zerkalon"));
                message->setWindowModality(Qt::ApplicationModal);
                message->setMinimumDuration(0);
                message->show();
                Message() = std::move(message);
            },
        .cancelled =
            [] {
                if (!OnWindowThread()) return false;
                // Without this the waiting thread would handle no click, and wasCanceled() would
                // stay false.
                QApplication::processEvents();
                return Message() && Message()->wasCanceled();
            },
        .waited =
            [] {
                if (OnWindowThread()) Message().reset();
            },
    });
}

}  // namespace zerkalon::ui
