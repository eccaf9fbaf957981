#include "cli/linted_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/high_byte_scan.h"
#include "engine/look_alikes.h"
#include "engine/word_alignment.h"
#include "storage/cp1251_utf8.h"
#include "storage/encoding_detection.h"

namespace zerkalon::cli {
namespace {

// Whether a UTF-8 text may hold a Cyrillic letter of Windows-1251 (its
// working text then may): a byte that starts one in UTF-8 is there.
// Everything the working text makes a Cyrillic letter comes from a valid
// UTF-8 character, so a text without such a byte has none.
bool Utf8MayHoldCyrillic(std::string_view utf8) {
    static const std::array<bool, 256> kLeads = [] {
        std::array<bool, 256> leads{};
        for (int b = 0x80; b < 256; ++b) {
            const char c = static_cast<char>(b);
            if (IsCyrillicLetter(c)) leads[static_cast<unsigned char>(Cp1251ToUtf8(std::string_view(&c, 1))[0])] = true;
        }
        return leads;
    }();
    return AnyHighByte(utf8, [](char c) { return kLeads[static_cast<unsigned char>(c)]; });
}

void AppendNumber(std::string& out, std::int64_t n) {
    char number[20];
    out.append(number, std::to_chars(number, number + sizeof number, n).ptr);
}

}  // namespace

LintedText::LintedText(std::string bytes, Encoding encoding) : bytes_(std::move(bytes)), encoding_(encoding) {
    if (encoding_ == Encoding::Utf8 || encoding_ == Encoding::Utf8Bom) {
        const std::string_view mark = ByteOrderMark(Encoding::Utf8Bom);
        if (std::string_view(bytes_).starts_with(mark)) markSize_ = mark.size();
    } else if (encoding_ != Encoding::Windows1251) {
        DecodedText decoded = DecodeToUtf8(bytes_, encoding_);
        // A few invalid pieces read as U+FFFD; more mean the text is in some
        // other encoding.
        readable_ = decoded.exact || FindInvalidPieces(bytes_, encoding_, 0, kToleratedInvalidPieces + 1).count <=
                                         kToleratedInvalidPieces;
        decoded_ = std::move(decoded.utf8);
    }
}

std::string_view LintedText::Form() const {
    if (encoding_ == Encoding::Windows1251) return bytes_;
    if (encoding_ == Encoding::Utf8 || encoding_ == Encoding::Utf8Bom)
        return std::string_view(bytes_).substr(markSize_);
    return decoded_;
}

void LintedText::Lint(const LookAlikeLinter& linter) {
    findings_.clear();
    if (!readable_) return;
    const std::string_view form = Form();
    // Most files of a tree hold no Cyrillic letter or, Russian, no ASCII
    // letter, and so no finding: they are neither converted nor scanned word
    // by word.
    if (linter.FindsOnlyWithCyrillic() &&
        !(FormIsUtf8() ? Utf8MayHoldCyrillic(form) : LookAlikeLinter::HoldsCyrillic(form)))
        return;
    if (linter.ValuesAreAscii() && !LookAlikeLinter::HoldsAsciiInWords(form)) return;
    auto keep = [&](const LintFinding& f, std::size_t begin, std::size_t end) {
        findings_.push_back({begin, end, f.line, f.column, std::string(f.fixed), f.direction, f.rule});
    };
    if (!FormIsUtf8()) {
        linter.ForEachFinding(form, [&](const LintFinding& f) { keep(f, f.offset, f.offset + f.length); });
        return;
    }
    // The working text finds the words; each lies in the UTF-8 form where
    // its word does, a character there for each byte of the working text.
    const std::string working = Utf8ToWorkingText(form);
    WordAlignment align(working, form);
    linter.ForEachFinding(working, [&](const LintFinding& f) {
        const WordAlignment::Span word = align.OtherWord(f.wordOffset);
        const std::size_t begin = Utf8CharactersOn(form, word.begin, f.offset - f.wordOffset);
        keep(f, begin, Utf8CharactersOn(form, begin, f.length));
    });
}

std::string LintedText::Utf8Text() const { return FormIsUtf8() ? std::string(Form()) : Cp1251ToUtf8(Form()); }

std::string LintedText::Word(const TextFinding& f) const {
    const std::string_view word = Form().substr(f.begin, f.end - f.begin);
    return FormIsUtf8() ? std::string(word) : Cp1251ToUtf8(word);
}

std::string LintedText::Fixed(const TextFinding& f) { return Cp1251ToUtf8(f.fixed); }

std::string LintedText::FixedForm() const {
    const std::string_view form = Form();
    std::string out;
    out.reserve(form.size());
    std::size_t copied = 0;
    for (const TextFinding& f : findings_) {
        out.append(form, copied, f.begin - copied);
        out += FormIsUtf8() ? Cp1251ToUtf8(f.fixed) : f.fixed;
        copied = f.end;
    }
    out.append(form, copied);
    return out;
}

std::string LintedText::FixedUtf8Text() const { return FormIsUtf8() ? FixedForm() : Cp1251ToUtf8(FixedForm()); }

std::optional<std::string> LintedText::FixedBytes() const {
    if (findings_.empty()) return bytes_;
    if (encoding_ == Encoding::Windows1251) return FixedForm();
    if (encoding_ == Encoding::Utf8 || encoding_ == Encoding::Utf8Bom) return bytes_.substr(0, markSize_) + FixedForm();
    // Through the UTF-8 form: only when the text encodes back to its own
    // bytes (its byte-order mark too) and the encoding has every fixed
    // letter, so that nothing else changes.
    if (EncodeFromUtf8(decoded_, encoding_).bytes != bytes_) return std::nullopt;
    EncodedText fixed = EncodeFromUtf8(FixedForm(), encoding_);
    if (!fixed.exact) return std::nullopt;
    return std::move(fixed.bytes);
}

std::string TextListing(const LintedText& text, std::string_view lineEnd) {
    std::string listing;
    for (const TextFinding& f : text.Findings()) {
        AppendNumber(listing, f.line);
        listing += ':';
        AppendNumber(listing, f.column);
        listing += '\t';
        listing += text.Form().substr(f.begin, f.end - f.begin);
        listing += '\t';
        listing += text.FormIsUtf8() ? LintedText::Fixed(f) : f.fixed;
        listing += lineEnd;
    }
    switch (text.TextEncoding()) {
        case Encoding::Windows1251:
        case Encoding::Utf8:
            return listing;
        case Encoding::Utf8Bom:
            return std::string(ByteOrderMark(Encoding::Utf8Bom)) + listing;
        default:
            return EncodeFromUtf8(listing, text.TextEncoding()).bytes;
    }
}

bool IsBinary(std::string_view bytes, Encoding encoding) {
    return encoding != Encoding::Utf16Le && encoding != Encoding::Utf16Be &&
           std::memchr(bytes.data(), '\0', bytes.size()) != nullptr;
}

}  // namespace zerkalon::cli
