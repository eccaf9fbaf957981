// The look-alike commands of zerkalon-cli (--mirror, --restore, --detect)
// over a text already read: the text's own bytes in its encoding, rewritten
// word by word so that everything else, characters Windows-1251 lacks
// included, stays byte for byte; detect's listing of both directions
// (engine/look_alike_lint.h), "LINE:COLUMN<TAB>WORD<TAB>FIXED" per finding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "engine/look_alikes.h"
#include "engine/search_run.h"
#include "storage/text_encodings.h"

namespace zerkalon::cli {

struct LookAlikeJob {
    LookAlikeCommand command = LookAlikeCommand::None;
    MirrorOptions mirror;  // mirror only; knownOnly is --known-only
    std::vector<RuleRow> rules;
    std::string dictionaryText;  // Windows-1251 lines
    // The dictionary already made into a set (then dictionaryText is not
    // read): a job run many times, line by line, builds it once.
    const WordSet* dictionarySet = nullptr;
    std::string_view detectLineEnd = "\n";
    RestoreOptions restore;  // restore and detect: the lexicons, owned by the caller
};

struct LookAlikeOutcome {
    std::optional<SearchFailure> failure;  // mirror only: the rules made it fail
    bool unreadable = false;               // the text is far from valid in its encoding
    std::string bytes;                     // the new text or the listing, in the text's encoding
};

// `textBytes` is the file as read; `encoding` the one it is in.
LookAlikeOutcome RunLookAlikeJob(const LookAlikeJob& job, std::string_view textBytes, Encoding encoding);

}  // namespace zerkalon::cli
