// The command line of zerkalon-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/search_options.h"
#include "storage/text_encodings.h"

namespace zerkalon::cli {

// Instead of a search run: rewrite the whole text, or list its look-alikes.
enum class LookAlikeCommand { None, Mirror, Restore, Detect };

// How --detect reports findings over files.
enum class LintFormat { Gnu, Tsv, Json };

struct CliOptions {
    // Source texts, searched as one text joined by line breaks ("-" for
    // standard input); with --merge, the part files.
    std::vector<std::string> texts;
    std::optional<std::string> rules;  // default: default.zkp in the program's folder
    std::optional<std::string> dict;   // default: default.zkw there
    SearchOptions search;
    std::optional<Encoding> encoding;  // the source text's; nullopt: detected
    std::optional<std::string> output;
    bool add = false;
    LookAlikeCommand lookAlike = LookAlikeCommand::None;
    // --restore, --detect: the Russian hunspell dictionary, or "none";
    // nullopt: the installed one where found.
    std::optional<std::string> lexicon;
    bool knownOnly = false;     // --mirror: only words whose Latin form the dictionary holds
    bool lineBuffered = false;  // a look-alike command over lines as they arrive
    // --detect over files: folders walked (-r), the format, --fix, --dry-run.
    bool recursive = false;
    std::optional<LintFormat> format;
    bool fix = false;
    bool dryRun = false;
    bool partial = false;  // write the texts' part file instead of running
    bool merge = false;    // run over part files
    bool quiet = false;
    bool crlf = false;  // CR LF on standard output too
    bool help = false;
    bool version = false;
    // Instead of anything else: put back, or remove, the backup an
    // interrupted save of this file left.
    std::optional<std::string> recover, discardBackup;
};

// Whether --detect lists one text as it always has (LINE:COLUMN<TAB>WORD<TAB>
// FIXED in the text's encoding): one TEXT, no folder walk, no format, no fix.
bool SingleTextListing(const CliOptions& o);

// Parses the arguments after the program name. Options may come anywhere;
// "--name=value" and "--name value" are both accepted; "--" ends the
// options. Throws UsageError with a message for the user.
CliOptions ParseCommandLine(const std::vector<std::string>& args);

struct UsageError {
    std::string message;
};

// With --add, the dictionary `dictPath` (given or the default) must be a file
// of its own: not standard input, and not a text, the rules `rulesPath` or
// the --output file, under the same name or any other name of the same file
// (links, /dev/stdin, /proc/self/fd/N). Throws UsageError.
void CheckAddTarget(const CliOptions& o, const std::string& dictPath, const std::string& rulesPath);

// The --help text (UTF-8).
std::string UsageText();

}  // namespace zerkalon::cli
