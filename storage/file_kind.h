// The three kinds of file the program keeps: what a page holds, what a
// recent-files list lists, what a file named on the command line is.
#pragma once

namespace zerkalon {

enum class FileKind { Dictionary, Rules, SourceText };

}  // namespace zerkalon
