// zerkalon-cli's modes, one function each: the options, and what the
// dispatch has read (the rules, the dictionary's path), to an exit status.
// File problems are thrown as FileProblem (cli/cli_io.h).
#pragma once

#include <string>

#include "cli/cli_options.h"
#include "engine/rules_table.h"

namespace zerkalon::cli {

// --partial: the texts' part file, to standard output or --output.
int RunPartialMode(const CliOptions& o);

// The search run over the texts (--merge: over the part files' texts),
// the words to standard output or --output, and with --add into the
// dictionary file.
int RunSearchMode(const CliOptions& o, const RulesTable& rules, const std::string& dictPath);

// --mirror, --restore, --detect: the whole text rewritten in its own
// encoding, written where a run's words go; --detect (unless line by line):
// the findings of files, as a linter.
int RunLookAlikeCommand(const CliOptions& o, const RulesTable& rules, const std::string& dictPath);

}  // namespace zerkalon::cli
