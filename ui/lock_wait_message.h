// The window's side of a wait for a file lock another program holds
// (storage/file_lock.h): after a second a message with a Cancel button shows
// and the window keeps answering; Cancel gives the wait up, and the command
// that waited ends without writing.
#pragma once

namespace zerkalon::ui {

// Sets the process's lock-wait handler. Waits on threads other than the
// window's go on silently.
void InstallLockWaitMessage();

}  // namespace zerkalon::ui
