// File-system helpers for the storage tests: a scratch folder, whole-file
// reads and writes, a read-only mount, and a child process without root's
// powers (permission bits do not stop root, and the tests run as root in CI).
#pragma once

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char tmpl[] = "/tmp/zerkalon-storage-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::string Dir() const { return path.string(); }
    // Names of the entries, to show that no temporary file was left behind.
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path), {}));
    }
};

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Makes `folder` read-only at the mount level (a read-only bind mount of
// itself) inside a mount namespace private to this test process, so even
// root cannot write there. Unmounted on destruction. Error() tells why it
// could not be made (then the test skips).
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const std::string& folder) : folder_(folder) {
        if (!PrivateNamespace()) {
            error_ = "no private mount namespace (needs root or user namespaces)";
            return;
        }
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            error_ = "bind mount refused";
            return;
        }
        mounted_ = true;
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            error_ = "read-only remount refused";
    }
    ~ReadOnlyMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    const std::optional<std::string>& Error() const { return error_; }

private:
    static bool PrivateNamespace() {
        static const bool done = [] {
            if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        return done;
    }

    std::string folder_;
    bool mounted_ = false;
    std::optional<std::string> error_;
};

#define SKIP_UNLESS_READ_ONLY(mount) \
    if ((mount).Error()) GTEST_SKIP() << "read-only mount unavailable: " << *(mount).Error()

// Runs `body` in a child process that has dropped root (user "nobody"), so
// permission bits apply. Returns the body's result (true = passed), or
// nullopt when the child could not drop root. Without root the body simply
// runs in the child as the present user.
inline std::optional<bool> RunUnprivileged(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

}  // namespace test
