// zerkalon-cli from arguments to exit status.
#pragma once

#include <string>
#include <vector>

namespace zerkalon::cli {

// Exit statuses.
inline constexpr int kExitCompleted = 0;
inline constexpr int kExitRunError = 1;
inline constexpr int kExitUsage = 2;  // also refused starts and unreadable/unwritable files
// --add printed the words (or wrote them to --output), but the dictionary
// could not be written; it is unchanged.
inline constexpr int kExitDictionaryUnwritten = 3;
inline constexpr int kExitInterrupted = 130;

// Runs the tool: `args` are the arguments after the program name.
int RunCli(const std::vector<std::string>& args);

}  // namespace zerkalon::cli
