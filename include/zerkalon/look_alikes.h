// Look-alikes in whole texts, as zerkalon-cli --mirror, --restore and
// --detect: everything outside the rewritten words stays byte for byte.
// Texts are in options.encoding (UTF-8 unless set); the results too.
//
//   auto rules = zerkalon::Rules::FromFile("default.zkp");
//   std::string latin = zerkalon::Mirror("Мама пришла", rules);  // "MaMa пришла"
//   std::string back = zerkalon::Restore("Hет, пaпa", rules);     // "Нет, папа"
//   for (const zerkalon::Detection& d : zerkalon::Detect("Hет", rules))
//       std::cout << d.line << ':' << d.column << ' ' << d.word << " -> " << d.restored << '\n';
//
//   // A stream of lines (a chat log as it arrives): each line's result at once.
//   zerkalon::LineFilter filter(zerkalon::LookAlikeCommand::Restore, rules);
//   for (std::string line; std::getline(std::cin, line);)
//       std::cout << filter.Feed(line + "\n") << std::flush;
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zerkalon/data.h"
#include "zerkalon/errors.h"
#include "zerkalon/export.h"
#include "zerkalon/options.h"

namespace zerkalon {

// The text with each word of at least options.minLength characters whose
// letters the rules all allow (options.latAlso counts) rewritten into its
// Latin look-alikes, letter case kept (with options.knownOnly only the words
// whose Latin form the dictionary holds); RuleError where a search run
// would fail on such a word, TextError for a text not valid in its encoding.
ZERKALON_API std::string Mirror(std::string_view text, const Rules& rules, const Dictionary& dictionary = {},
                                const Options& options = {});

// The text with each look-alike word rewritten back to Cyrillic (a word of
// Cyrillic letters and Latin values of one-letter rules that mixes both, or
// that the dictionary holds); TextError for a text not valid in its encoding.
ZERKALON_API std::string Restore(std::string_view text, const Rules& rules, const Dictionary& dictionary = {},
                                 const Options& options = {});

// Restore of a Windows-1251 text into memory the caller owns, for callers
// that would otherwise copy the result into a buffer of their own: `out`
// holds a copy of `text` on entry (the two must not overlap) and the
// restored text on return, its first N bytes, N returned (restore never
// lengthens a Windows-1251 text). TextError when options.encoding is not
// Windows1251.
//
//   std::string out(text);
//   out.resize(zerkalon::RestoreWindows1251Into(text, out.data(), rules));
ZERKALON_API std::size_t RestoreWindows1251Into(std::string_view text, char* out, const Rules& rules,
                                                const Dictionary& dictionary = {}, const Options& options = {});

// A look-alike: where it starts, the word and its fixed form. Either a word
// Restore would change (restored to Cyrillic) or Cyrillic letters hiding in
// a Latin word, "сontain" with a Cyrillic с (the run of letters, restored to
// Latin), as zerkalon-cli --detect finds them.
struct Detection {
    std::int64_t line = 1;    // from 1; CR LF, CR and LF each end a line
    std::int64_t column = 1;  // from 1, in characters
    std::string word;
    std::string restored;  // the fixed form
    friend bool operator==(const Detection&, const Detection&) = default;
};

// Every look-alike of either kind, in text order (zerkalon-cli --detect);
// TextError as for Restore.
ZERKALON_API std::vector<Detection> Detect(std::string_view text, const Rules& rules, const Dictionary& dictionary = {},
                                           const Options& options = {});

enum class LookAlikeCommand { Mirror, Restore, Detect };

// One of the three commands over a stream of lines, as zerkalon-cli
// --line-buffered: every line's result as soon as the line is fed, the
// detect listing's line numbers counting on across the whole stream.
class ZERKALON_API LineFilter {
public:
    // Without options.encoding set to anything but UTF-8 the stream is
    // UTF-8; UTF-16 cannot be cut into lines by bytes (OptionError).
    LineFilter(LookAlikeCommand command, const Rules& rules, const Dictionary& dictionary = {},
               const Options& options = {});
    ~LineFilter();
    LineFilter(LineFilter&&) noexcept;
    LineFilter& operator=(LineFilter&&) noexcept;

    // The result for `lines`, whole lines each ending in LF (only the
    // stream's last may lack it): Mirror and Restore give the lines
    // rewritten, Detect gives the listing "LINE:COLUMN<TAB>WORD<TAB>FIXED"
    // lines; errors as the whole-text calls.
    std::string Feed(std::string_view lines);
    // The same for Detect as records.
    std::vector<Detection> FeedDetect(std::string_view lines);
    // The lines fed so far.
    std::int64_t Lines() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zerkalon
