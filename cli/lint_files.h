// The files a lint covers, as grep -r finds them: each path named, and with
// `recursive` the regular files under each folder named. Inside a git work
// tree, the files git lists for a folder (tracked, and untracked ones that
// .gitignore and the other exclude files do not exclude); elsewhere every
// regular file, in name order, symbolic links found on the way not followed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zerkalon::cli {

struct LintFile {
    std::string path;    // as named, or the folder named joined with the path under it
    bool named = false;  // named itself, not found in a folder
};

// Calls `file` for every file in order and `problem` with a message for
// each path or folder that cannot be read (a missing path, a folder named
// without `recursive`); goes on after a problem. `file` returns false to stop.
void ForEachLintFile(const std::vector<std::string>& paths, bool recursive,
                     const std::function<bool(const LintFile&)>& file,
                     const std::function<void(const std::string& message)>& problem);

// The files under `folder` that git lists (relative to it), or nothing when
// it is in no git work tree or git cannot be run.
std::optional<std::vector<std::string>> GitListedFiles(const std::string& folder);

}  // namespace zerkalon::cli
