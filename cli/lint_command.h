// zerkalon-cli --detect over files, as a linter: the findings of each file
// in the gnu, tsv or json format, --fix (each file rewritten in place) and
// --fix --dry-run (a unified diff).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/linted_text.h"
#include "engine/look_alike_lint.h"
#include "storage/text_encodings.h"

namespace zerkalon::cli {

struct LintOptions {
    std::optional<Encoding> encoding;  // nullopt: each file's own, detected
    LintFormat format = LintFormat::Gnu;
    std::string_view lineEnd = "\n";
    bool recursive = false;
    bool fix = false;
    bool dryRun = false;  // with fix: the diff instead of the rewrite
    bool quiet = false;   // with fix: no summary
};

// Where the output goes, piece by piece.
using OutputSink = std::function<void(std::string_view bytes)>;

// The exit statuses of a lint: nothing found (or changed), something found
// (or changed, or to be changed), an error (a file that could not be read
// or written; the others were still done).
inline constexpr int kLintClean = 0;
inline constexpr int kLintFound = 1;
inline constexpr int kLintError = 2;

// --detect over `paths` (findings), or with options.fix --fix. Problems go
// to standard error as they come.
int LintFiles(const std::vector<std::string>& paths, const LintOptions& options, const LookAlikeLinter& linter,
              const OutputSink& out);

// One finding as a line of the format (UTF-8), `name` the file as shown.
std::string FindingLine(LintFormat format, std::string_view name, const LintedText& text, const TextFinding& f,
                        std::string_view lineEnd);

// A unified diff (three lines of context) between two forms of a text with
// the same lines, both UTF-8, headed with `name` on both sides.
std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after);

}  // namespace zerkalon::cli
