/*
 * Converts text between a file's bytes in nine encodings, UTF-8, and the Windows-1251 working
 * text. Single-byte encodings go through 256-entry tables built once on first use, UTF-16 is
 * walked unit by unit, and UTF-8 goes through block-wise helpers with ICU's macros for single
 * characters. Decoding drops a byte-order mark and encoding puts it back. A character or piece
 * that cannot be carried over is no error: it becomes U+FFFD, '?' or kForeignCharacter, and the
 * functions that return an `exact` flag clear it.
 */
#include "storage/text_encodings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "storage/cp1251_utf8.h"
#include "storage/utf8_fast_paths.h"

namespace zerkalon {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr UChar32 kReplacement = 0xFFFD;

// The next code point of a UTF-8 text at `i`, advancing `i`; negative for an
// ill-formed piece (which `i` then steps over as a whole).
UChar32 NextUtf8(std::string_view s, std::int64_t& i) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const auto n = static_cast<std::int64_t>(s.size());
    UChar32 c;
    // U8_NEXT reads the byte at i before it compares i with n, so callers must ensure i < n. It
    // moves on by at least one byte even over an ill-formed piece, which is what lets the loops
    // built on it end.
    U8_NEXT(p, i, n, c);
    return c;
}

void AppendUtf8(std::string& out, UChar32 c) {
    char buf[U8_MAX_LENGTH];
    std::int32_t k = 0;
    // The macro checks nothing, so c must be a real code point: callers turn a negative result of
    // NextUtf8 into kReplacement first.
    U8_APPEND_UNSAFE(buf, k, c);
    out.append(buf, static_cast<std::size_t>(k));
}

// Code point -> Windows-1251 byte for the code points the code page has
// above ASCII (the highest is U+2122); 0 where it has none.
class WorkingBytes {
public:
    // The size makes U+2122 the last valid index. Every entry starts as kForeignCharacter, so a
    // code point that no byte maps to reads as that byte.
    WorkingBytes() : byte_(0x2123, kForeignCharacter) {
        for (int b = 0; b < 0x100; ++b) byte_[Cp1251ToUnicode(static_cast<unsigned char>(b))] = static_cast<char>(b);
    }
    char Of(UChar32 c) const {
        // A negative c (an ill-formed piece from NextUtf8) and one beyond the table both give
        // kForeignCharacter, so callers need no test of their own.
        return c >= 0 && static_cast<std::size_t>(c) < byte_.size() ? byte_[static_cast<std::size_t>(c)]
                                                                    : kForeignCharacter;
    }

private:
    std::vector<char> byte_;  // every code point up to the highest the code page has
};

const WorkingBytes& Working() {
    // Built on the first call; SingleByteTable::Finish relies on this while the other tables are
    // still being built.
    static const WorkingBytes table;
    return table;
}

// A single-byte encoding: the Unicode of every byte and the way back.
class SingleByteTable {
public:
    explicit SingleByteTable(const char* icuName) {
        for (int b = 0; b < 0x80; ++b) unicode_[static_cast<std::size_t>(b)] = static_cast<char16_t>(b);
        UErrorCode status = U_ZERO_ERROR;
        UConverter* conv = ucnv_open(icuName, &status);
        if (U_FAILURE(status)) throw std::runtime_error(std::string("no converter for ") + icuName);
        for (int b = 0x80; b < 0x100; ++b) {
            const char in = static_cast<char>(b);
            UChar out[2];
            status = U_ZERO_ERROR;
            const std::int32_t n = ucnv_toUChars(conv, out, 2, &in, 1, &status);
            // unicode_ has room for one UTF-16 unit per byte, so a byte that converts to none or
            // to two cannot be represented and the table is refused.
            if (U_FAILURE(status) || n != 1) throw std::runtime_error(std::string("incomplete table ") + icuName);
            unicode_[static_cast<std::size_t>(b)] = out[0];
        }
        ucnv_close(conv);
        Finish();
    }
    // The narrowing to char16_t loses nothing for Windows-1251, whose highest code point is
    // U+2122.
    explicit SingleByteTable(char32_t (*toUnicode)(unsigned char)) {
        for (int b = 0; b < 0x100; ++b)
            unicode_[static_cast<std::size_t>(b)] = static_cast<char16_t>(toUnicode(static_cast<unsigned char>(b)));
        Finish();
    }

    char16_t Unicode(unsigned char b) const { return unicode_[b]; }
    char WorkingByte(unsigned char b) const { return working_[b]; }
    const utf8fast::ByteForms& Utf8Forms() const { return forms_; }
    // The byte of a code point, or -1 when the encoding has none.
    int Byte(UChar32 c) const {
        // An int is returned so that -1 stays apart from all 256 byte values, 0 included.
        return c >= 0 && static_cast<std::size_t>(c) < byte_.size() ? byte_[static_cast<std::size_t>(c)] : -1;
    }

private:
    // Derives the other tables from unicode_, so both constructors call it last, when all 256
    // entries are set.
    void Finish() {
        char16_t highest = 0x7F;
        for (int b = 0; b < 0x100; ++b) {
            const char16_t u = unicode_[static_cast<std::size_t>(b)];
            working_[static_cast<std::size_t>(b)] = Working().Of(u);
            highest = std::max(highest, u);
        }
        // One entry more than the highest code point, so that it is a valid index itself: 0x2123
        // entries for Windows-1251. The gaps stay -1.
        byte_.assign(std::size_t{highest} + 1, -1);
        for (int b = 0; b < 0x100; ++b) byte_[unicode_[static_cast<std::size_t>(b)]] = static_cast<std::int16_t>(b);
        forms_ = utf8fast::MakeByteForms(unicode_);
    }

    std::array<char16_t, 256> unicode_{};
    std::array<char, 256> working_{};
    std::vector<std::int16_t> byte_;  // by code point, up to the highest; -1: none
    utf8fast::ByteForms forms_;
};

const SingleByteTable& Table(Encoding encoding) {
    // All three tables are built on the first call, whichever is asked for, so a converter that
    // ICU cannot open raises runtime_error here even for Windows-1251.
    static const SingleByteTable cp1251(&Cp1251ToUnicode);
    static const SingleByteTable koi8r("KOI8-R");
    static const SingleByteTable cp866("ibm-866");
    switch (encoding) {
        case Encoding::Koi8R:
            return koi8r;
        case Encoding::Cp866:
            return cp866;
        // Any other encoding would silently get the Windows-1251 table, so callers check
        // IsSingleByte first.
        default:
            return cp1251;
    }
}

bool IsSingleByte(Encoding e) { return e == Encoding::Windows1251 || e == Encoding::Koi8R || e == Encoding::Cp866; }

// Drops the encoding's byte-order mark; UTF-8 named without one drops one too,
// as it is never meant as text.
std::string_view WithoutBom(std::string_view bytes, Encoding encoding) {
    const std::string_view bom = encoding == Encoding::Utf8 ? kUtf8Bom : ByteOrderMark(encoding);
    // Encodings without a mark give an empty `bom` and lose nothing: in UTF-16LE without a mark,
    // leading bytes FF FE stay in the text as U+FEFF.
    if (!bom.empty() && bytes.substr(0, bom.size()) == bom) bytes.remove_prefix(bom.size());
    return bytes;
}

// Walks the code points of UTF-16 bytes (byte-order mark already dropped),
// calling `emit` with each one, kReplacement for a lone surrogate or an odd
// last byte. Returns false when any such piece was met.
template <typename Emit>
bool ForEachUtf16(std::string_view bytes, bool bigEndian, Emit emit) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t k) -> char16_t {
        const std::uint8_t a = p[2 * k], b = p[2 * k + 1];
        // Units are put together from single bytes, so neither the alignment of the data nor the
        // byte order of the machine matters. Bytes 1F 04 give 0x041F in little-endian order and
        // 0x1F04 in big-endian.
        return static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    bool exact = true;
    for (std::size_t k = 0; k < units; ++k) {
        const char16_t u = unit(k);
        if (!U16_IS_SURROGATE(u)) {
            emit(static_cast<UChar32>(u));
        } else if (U16_IS_LEAD(u) && k + 1 < units && U16_IS_TRAIL(unit(k + 1))) {
            // A lead and a trail unit make one code point: D83D DE00 becomes U+1F600. The extra
            // ++k keeps the trail from being read again as a lone surrogate.
            emit(U16_GET_SUPPLEMENTARY(u, unit(k + 1)));
            ++k;
        } else {
            // The lone unit alone is replaced and the next one is still read for itself: D83D 0041
            // gives U+FFFD, then "A".
            emit(kReplacement);
            exact = false;
        }
    }
    // Five bytes make two units and leave one byte over, which counts as one more invalid piece.
    if (bytes.size() % 2 != 0) {
        emit(kReplacement);
        exact = false;
    }
    return exact;
}

void AppendUtf16(std::string& out, UChar32 c, bool bigEndian) {
    auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    if (c <= 0xFFFF) {
        put(static_cast<char16_t>(c));
    } else {
        // Above U+FFFF the lead unit goes first in either byte order; just the bytes inside each
        // unit swap. U+1F600 is written 3D D8 00 DE in little-endian order.
        put(U16_LEAD(c));
        put(U16_TRAIL(c));
    }
}

std::string Lowered(std::string_view s) {
    std::string out;
    // The cast matters: tolower is undefined for a negative char, which a byte from 0x80 up can
    // be.
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool IsUtf16(Encoding e) {
    return e == Encoding::Utf16Le || e == Encoding::Utf16Be || e == Encoding::Utf16LeNoBom ||
           e == Encoding::Utf16BeNoBom;
}
// False for encodings that are not UTF-16 too, so it tells the byte order only after IsUtf16 said
// yes.
bool IsUtf16BigEndian(Encoding e) { return e == Encoding::Utf16Be || e == Encoding::Utf16BeNoBom; }

// ShardFileText writes these names and ParseShardFile reads them through EncodingFromName, so each
// one, lower-cased, needs an entry in that function's list.
std::string_view EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return "UTF-8";
        case Encoding::Utf8Bom:
            return "UTF-8 BOM";
        case Encoding::Utf16Le:
            return "UTF-16LE";
        case Encoding::Utf16Be:
            return "UTF-16BE";
        case Encoding::Utf16LeNoBom:
            return "UTF-16LE no BOM";
        case Encoding::Utf16BeNoBom:
            return "UTF-16BE no BOM";
        case Encoding::Windows1251:
            return "Windows-1251";
        case Encoding::Koi8R:
            return "KOI8-R";
        case Encoding::Cp866:
            return "CP866";
    }
    return "";
}

std::optional<Encoding> EncodingFromName(std::string_view name) {
    // Entries must be in lower case, as the name sought is lowered before the comparison. It is
    // not trimmed, so a name with a leading space finds nothing.
    static const std::pair<std::string_view, Encoding> kNames[] = {
        {"utf-8", Encoding::Utf8},
        {"utf8", Encoding::Utf8},
        {"utf-8 bom", Encoding::Utf8Bom},
        {"utf-8-bom", Encoding::Utf8Bom},
        {"utf8bom", Encoding::Utf8Bom},
        {"utf-8-sig", Encoding::Utf8Bom},
        {"utf-16", Encoding::Utf16Le},
        {"utf16", Encoding::Utf16Le},
        {"utf-16le", Encoding::Utf16Le},
        {"utf16le", Encoding::Utf16Le},
        {"utf-16be", Encoding::Utf16Be},
        {"utf16be", Encoding::Utf16Be},
        {"utf-16le no bom", Encoding::Utf16LeNoBom},
        {"utf-16le-nobom", Encoding::Utf16LeNoBom},
        {"utf16le-nobom", Encoding::Utf16LeNoBom},
        {"utf-16be no bom", Encoding::Utf16BeNoBom},
        {"utf-16be-nobom", Encoding::Utf16BeNoBom},
        {"utf16be-nobom", Encoding::Utf16BeNoBom},
        {"windows-1251", Encoding::Windows1251},
        {"windows1251", Encoding::Windows1251},
        {"cp1251", Encoding::Windows1251},
        {"cp-1251", Encoding::Windows1251},
        {"1251", Encoding::Windows1251},
        {"koi8-r", Encoding::Koi8R},
        {"koi8r", Encoding::Koi8R},
        {"koi8", Encoding::Koi8R},
        {"cp866", Encoding::Cp866},
        {"cp-866", Encoding::Cp866},
        {"ibm866", Encoding::Cp866},
        {"ibm-866", Encoding::Cp866},
        {"866", Encoding::Cp866},
        {"dos", Encoding::Cp866},
    };
    const std::string key = Lowered(name);
    for (const auto& [n, e] : kNames)
        if (n == key) return e;
    return std::nullopt;
}

std::string_view ByteOrderMark(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8Bom:
            return kUtf8Bom;
        case Encoding::Utf16Le:
            return kUtf16LeBom;
        case Encoding::Utf16Be:
            return kUtf16BeBom;
        default:
            return {};
    }
}

DecodedText DecodeToUtf8(std::string_view bytes, Encoding encoding) {
    bytes = WithoutBom(bytes, encoding);
    DecodedText out;
    if (IsSingleByte(encoding)) {
        if (encoding == Encoding::Windows1251) {
            // `exact` keeps its default true on both single-byte paths, because every byte
            // decodes.
            out.utf8 = Cp1251ToUtf8(bytes);
            return out;
        }
        out.utf8 = utf8fast::ToUtf8(bytes, Table(encoding).Utf8Forms());
        return out;
    }
    if (IsUtf16(encoding)) {
        // A two-byte unit takes at most three bytes in UTF-8 and a four-byte pair takes four, so
        // this is enough for whole units; an odd last byte may make the string grow once more.
        out.utf8.reserve(bytes.size() * 3 / 2);
        out.exact = ForEachUtf16(bytes, IsUtf16BigEndian(encoding), [&](UChar32 c) { AppendUtf8(out.utf8, c); });
        return out;
    }
    if (IsValidUtf8(bytes)) {
        out.utf8 = bytes;
        return out;
    }
    // Reached only when the validity test failed, so at least one piece is sure to be replaced.
    // The bytes 41 FF 42 come out as 41 EF BF BD 42.
    out.exact = false;
    out.utf8.reserve(bytes.size());
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(bytes.size());) {
        const UChar32 c = NextUtf8(bytes, i);
        AppendUtf8(out.utf8, c < 0 ? kReplacement : c);
    }
    return out;
}

EncodedText EncodeFromUtf8(std::string_view utf8, Encoding encoding) {
    EncodedText out;
    out.bytes = ByteOrderMark(encoding);
    if (encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom) {
        // Ill-formed UTF-8 is passed through byte for byte, not repaired; `exact` is the one sign
        // of it.
        out.exact = IsValidUtf8(utf8);
        out.bytes += utf8;
        return out;
    }
    if (IsSingleByte(encoding)) {
        const SingleByteTable& table = Table(encoding);
        bool exact = true;
        const auto byteOf = [&](UChar32 c) {
            const int b = table.Byte(c);
            if (b >= 0) [[likely]]
                return static_cast<char>(b);
            exact = false;
            return '?';
        };
        out.bytes += utf8fast::FromUtf8(
            utf8, byteOf,
            [&](std::size_t at) {
                // Decodes the one character at `at` and hands back its byte with the number of
                // input bytes it took. The euro sign, E2 82 AC, which KOI8-R lacks, gives '?' and
                // length 3.
                std::int64_t i = static_cast<std::int64_t>(at);
                const UChar32 c = NextUtf8(utf8, i);
                const std::size_t length = static_cast<std::size_t>(i) - at;
                if (c < 0) {
                    exact = false;
                    return utf8fast::Taken{'?', length};
                }
                return utf8fast::Taken{byteOf(c), length};
            },
            encoding == Encoding::Windows1251);
        // Both lambdas clear the local flag while FromUtf8 runs, so it can be copied only after
        // that call.
        out.exact = exact;
        return out;
    }
    const bool bigEndian = IsUtf16BigEndian(encoding);
    // No character needs more than twice its UTF-8 length: ASCII goes from one byte to two, a
    // three-byte character to two, a four-byte one to four.
    out.bytes.reserve(out.bytes.size() + utf8.size() * 2);
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(utf8.size());) {
        UChar32 c = NextUtf8(utf8, i);
        if (c < 0) {
            out.exact = false;
            c = kReplacement;
        }
        AppendUtf16(out.bytes, c, bigEndian);
    }
    return out;
}

std::string ToWorkingText(std::string_view bytes, Encoding encoding) {
    bytes = WithoutBom(bytes, encoding);
    // Returned as they are, so a byte 0x98 of the file cannot be told from a kForeignCharacter put
    // in by another encoding.
    if (encoding == Encoding::Windows1251) return std::string(bytes);
    if (encoding == Encoding::Utf8 || encoding == Encoding::Utf8Bom) return Utf8ToWorkingText(bytes);
    std::string out;
    out.reserve(bytes.size());
    if (IsSingleByte(encoding)) {
        const SingleByteTable& table = Table(encoding);
        // One byte in gives one byte out, so offsets in the working text are offsets in the file.
        for (char c : bytes) out += table.WorkingByte(static_cast<unsigned char>(c));
        return out;
    }
    const WorkingBytes& working = Working();
    // The result of ForEachUtf16 can be ignored here: an invalid piece arrives as U+FFFD, which
    // Windows-1251 lacks, and so becomes kForeignCharacter. A surrogate pair gives one byte, not
    // two.
    ForEachUtf16(bytes, IsUtf16BigEndian(encoding), [&](UChar32 c) { out += working.Of(c); });
    return out;
}

std::string Utf8ToWorkingText(std::string_view utf8) {
    const WorkingBytes& working = Working();
    return utf8fast::FromUtf8(
        utf8, [&working](char32_t c) { return working.Of(static_cast<UChar32>(c)); },
        [&](std::size_t at) {
            // A character takes one working byte whatever its length: F0 9F 98 80 becomes a single
            // kForeignCharacter with length 4.
            std::int64_t i = static_cast<std::int64_t>(at);
            const char byte = working.Of(NextUtf8(utf8, i));  // an ill-formed piece is negative: foreign
            return utf8fast::Taken{byte, static_cast<std::size_t>(i) - at};
        },
        true);
}

std::size_t Utf8CharactersOn(std::string_view utf8, std::size_t from, std::size_t count) {
    auto i = static_cast<std::int64_t>(from);
    // Steps with NextUtf8 so that an ill-formed piece counts as one, as in the working text.
    // `from` must be the start of a character. In D1 8F 41, one character on from 0 is offset 2,
    // and five on stops at 3.
    for (; count > 0 && i < static_cast<std::int64_t>(utf8.size()); --count) NextUtf8(utf8, i);
    return static_cast<std::size_t>(i);
}

InvalidPieces FindInvalidPieces(std::string_view bytes, Encoding encoding, std::size_t keep, std::size_t stopAfter) {
    InvalidPieces found;
    // Counting goes on after `keep` offsets are stored, so `count` may exceed offsets.size(). The
    // piece that brings the count to `stopAfter` is still noted before the search ends.
    const auto note = [&](std::uint64_t at) {
        if (found.offsets.size() < keep) found.offsets.push_back(at);
        return ++found.count < stopAfter;  // false: stop counting
    };
    // The byte-order mark is not dropped here, so offsets count from the start of the given bytes;
    // the mark itself is valid and is not reported.
    if (IsUtf16(encoding)) {
        const bool bigEndian = IsUtf16BigEndian(encoding);
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const std::size_t units = bytes.size() / 2;
        const auto unit = [&](std::size_t k) {
            return static_cast<char16_t>(bigEndian ? (p[2 * k] << 8) | p[2 * k + 1] : (p[2 * k + 1] << 8) | p[2 * k]);
        };
        for (std::size_t k = 0; k < units; ++k) {
            const char16_t u = unit(k);
            if (!U16_IS_SURROGATE(u)) continue;
            // The pairing rule has to match ForEachUtf16, or the pieces reported would differ from
            // those that decoding replaces.
            if (U16_IS_LEAD(u) && k + 1 < units && U16_IS_TRAIL(unit(k + 1))) {
                ++k;
                continue;
            }
            // Unit k starts at byte 2 * k, so a lone surrogate in unit 3 is reported at offset 6.
            if (!note(2 * k)) return found;
        }
        if (bytes.size() % 2 != 0) note(bytes.size() - 1);
        return found;
    }
    if (encoding != Encoding::Utf8 && encoding != Encoding::Utf8Bom) return found;
    if (IsValidUtf8(bytes)) return found;  // the common case, block-wise
    const auto n = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t i = 0; i < n;) {
        if (static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]) < 0x80) {
            ++i;
            continue;
        }
        // Kept because NextUtf8 moves i past the piece: for 41 FF 42 the offset noted is 1, while
        // i is already 2.
        const std::int64_t at = i;
        if (NextUtf8(bytes, i) < 0 && !note(static_cast<std::uint64_t>(at))) return found;
    }
    return found;
}

EncodedText FromWorkingText(std::string_view working, Encoding encoding) {
    if (encoding == Encoding::Windows1251) return {std::string(working), true};
    // UTF-8 and UTF-16 take the way through UTF-8, which also adds their byte-order mark. A
    // kForeignCharacter goes out as U+0098, not as the character it once replaced.
    if (!IsSingleByte(encoding)) return EncodeFromUtf8(Cp1251ToUtf8(working), encoding);
    const SingleByteTable& from = Table(Encoding::Windows1251);
    const SingleByteTable& to = Table(encoding);
    EncodedText out;
    out.bytes.reserve(working.size());
    for (char c : working) {
        // Goes from byte to Unicode to byte: 0xCF is U+041F in Windows-1251 and comes out as 0x8F
        // in CP866. A kForeignCharacter becomes '?', since neither KOI8-R nor CP866 has U+0098.
        const int b = to.Byte(from.Unicode(static_cast<unsigned char>(c)));
        if (b < 0) out.exact = false;
        out.bytes += static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

}  // namespace zerkalon
