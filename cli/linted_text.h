// One text's look-alikes, found in its own encoding: where each lies in the
// text, how it is reported, and the text with them fixed. Everything outside
// the fixed words stays byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/look_alike_lint.h"
#include "storage/text_encodings.h"

namespace zerkalon::cli {

struct TextFinding {
    std::size_t begin = 0, end = 0;  // the word's bytes in LintedText::Form()
    std::int64_t line = 1;           // from 1; CR LF, CR and LF each end a line
    std::int64_t column = 1;         // from 1, in characters
    std::string fixed;               // Windows-1251
    LookAlikeDirection direction{};
    LookAlikeRule rule{};
};

class LintedText {
public:
    // The text of a file's bytes in `encoding` (cp1251 and UTF-8 texts are
    // worked on in place; others through their UTF-8 form).
    LintedText(std::string bytes, Encoding encoding);

    // False when the bytes are far from valid in the encoding (only for
    // encodings that go through UTF-8).
    bool Readable() const { return readable_; }
    Encoding TextEncoding() const { return encoding_; }

    // Finds the look-alikes; a text that is not readable has none.
    void Lint(const LookAlikeLinter& linter);
    const std::vector<TextFinding>& Findings() const { return findings_; }

    // The form the findings' bytes are in: the file's own bytes for
    // Windows-1251, its UTF-8 text (without a byte-order mark) otherwise.
    std::string_view Form() const;
    bool FormIsUtf8() const { return encoding_ != Encoding::Windows1251; }
    // The whole text in UTF-8, and a finding's word and fix in UTF-8.
    std::string Utf8Text() const;
    std::string Word(const TextFinding& f) const;
    static std::string Fixed(const TextFinding& f);

    // The file's bytes with every finding fixed; nothing when that cannot
    // keep every other byte (an invalid piece, an encoding that lacks a
    // fixed letter).
    std::optional<std::string> FixedBytes() const;
    // The text in UTF-8 with every finding fixed.
    std::string FixedUtf8Text() const;

private:
    std::string FixedForm() const;

    std::string bytes_;
    Encoding encoding_;
    bool readable_ = true;
    std::size_t markSize_ = 0;  // a UTF-8 byte-order mark before the form
    std::string decoded_;       // the UTF-8 form of the other encodings
    std::vector<TextFinding> findings_;
};

// The single text's listing, "LINE:COLUMN<TAB>WORD<TAB>FIXED" and `lineEnd`
// per finding, in the text's encoding (a UTF-8 text's byte-order mark
// first).
std::string TextListing(const LintedText& text, std::string_view lineEnd);

// Whether a file's bytes are no text: they hold a NUL byte and are not
// UTF-16 (`encoding` is what they were detected as).
bool IsBinary(std::string_view bytes, Encoding encoding);

}  // namespace zerkalon::cli
