/*
 * Turns the paths given to a lint into calls of a callback, one per file. A path that is no folder
 * is passed on as it is; a folder is first listed by a child git process, and walked directory by
 * directory when that gives no list. A false from the callback passes up through the recursion and
 * ends the whole enumeration, while a folder that cannot be opened is reported and passed over.
 */
#include "cli/lint_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace zerkalon::cli {
namespace {

// No second slash: "src" and "src/" with "a.h" both give "src/a.h".
std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The regular files under `folder`, in name order, without following
// symbolic links.
bool WalkFolder(const std::string& folder, const std::function<bool(const LintFile&)>& file,
                const std::function<void(const std::string&)>& problem) {
    struct Closer {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, Closer> dir(::opendir(folder.c_str()));
    if (!dir) {
        problem("cannot read '" + folder + "': " + std::strerror(errno));
        // True means go on; false is kept for a stop asked by `file`.
        return true;
    }
    // Each name with its kind, where the folder's file system tells it
    // (most do): then no entry needs a stat of its own.
    std::vector<std::pair<std::string, unsigned char>> names;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name, e->d_type);
    }
    // Closed before the recursion, so a deep tree does not hold one descriptor per level.
    dir.reset();
    // Sorted per folder, not by full path: the files of folder "a" come before its sibling "a.h",
    // though "a.h" sorts before "a/x" as a string.
    std::sort(names.begin(), names.end());
    for (const auto& [name, type] : names) {
        const std::string path = Joined(folder, name);
        bool isFolder = type == DT_DIR, isFile = type == DT_REG;
        // lstat describes a link itself, so here too a link is neither folder nor file and is
        // skipped.
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) continue;  // gone meanwhile
            isFolder = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        if (isFolder) {
            if (!WalkFolder(path, file, problem)) return false;
        } else if (isFile) {
            if (!file({path, false})) return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::string>> GitListedFiles(const std::string& folder) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of git; the copy that dup2 makes as its standard
    // output stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // With -z the names come unquoted and NUL-terminated, so one holding a newline stays whole.
    const char* argv[] = {"git",      "-C",       folder.c_str(),       "ls-files", "-z",
                          "--cached", "--others", "--exclude-standard", nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "git", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string listed;
    if (spawned == 0) {
        char buf[1 << 16];
        // Read to the end before waiting, or git could block on a full pipe. The end comes only
        // once every write end is closed, this process's own included.
        for (;;) {
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n > 0) {
                listed.append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
    }
    ::close(out[0]);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Success with no output gives an empty list, not nullopt, so a folder whose files are all
    // excluded is not walked instead.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    std::vector<std::string> files;
    for (std::size_t at = 0; at < listed.size();) {
        // "a\0b\0" gives "a" from 0 to 1 and "b" from 2 to 3, then stops at 4.
        const std::size_t end = std::min(listed.find('\0', at), listed.size());
        if (end > at) files.emplace_back(listed, at, end - at);
        at = end + 1;
    }
    // Tracked files come first, then untracked ones: one name order for all,
    // and a file both staged and changed is listed once.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

void ForEachLintFile(const std::vector<std::string>& paths, bool recursive,
                     const std::function<bool(const LintFile&)>& file,
                     const std::function<void(const std::string& message)>& problem) {
    for (const std::string& path : paths) {
        struct stat st {};
        // stat follows links, so a named link to a folder counts as a folder, unlike one met on
        // the way.
        if (path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (!recursive) {
                problem("'" + path + "' is a folder (give -r to lint the files in it)");
                continue;
            }
            if (const auto listed = GitListedFiles(path)) {
                for (const std::string& name : *listed) {
                    const std::string under = Joined(path, name);
                    // Deleted but still in the index, or a submodule.
                    struct stat f {};
                    // Tracked symbolic links are dropped as well, as in the walk.
                    if (::lstat(under.c_str(), &f) != 0 || !S_ISREG(f.st_mode)) continue;
                    if (!file({under, false})) return;
                }
            } else if (!WalkFolder(path, file, problem)) {
                return;
            }
            continue;
        }
        // Missing and unreadable files are told when they are read.
        if (!file({path, true})) return;
    }
}

}  // namespace zerkalon::cli
