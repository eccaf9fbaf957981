#include "storage/encoding_detection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include <unicode/ucsdet.h>

#include "storage/cp1251_utf8.h"
#include "storage/utf8_fast_paths.h"

namespace zerkalon {
namespace {

// How much of a file past its first non-ASCII byte the statistical checks
// read: plenty for a confident answer, and a huge file costs no more.
constexpr std::size_t kSampleSize = std::size_t{64} * 1024;
constexpr std::size_t kLeadIn = 1024;

// A UTF-8 text keeps its encoding through kToleratedInvalidPieces only where
// each is outnumbered this many times by valid characters that are no ASCII.
constexpr std::size_t kValidPerInvalid = 4;

// Below this many non-ASCII bytes neither ICU nor the CP866 check has
// enough to go on, and Windows-1251 holds.
constexpr std::size_t kMinEvidence = 16;

// CP866 is taken when at least this share of the sample's non-ASCII bytes
// read as Russian letters there (box drawing and the like are rare in text)
// and its letter sum beats both other readings' by this factor.
constexpr double kLetterShare = 0.8;
constexpr double kLetterMargin = 1.5;

// ICU's confidence (0-100) KOI8-R needs to be taken; Russian prose of a few
// lines scores about 40 in the right code page.
constexpr std::int32_t kKoi8rConfidence = 20;

// KOI8-R keeps the Russian letters' cases in the halves Windows-1251 keeps
// them in, swapped, so a capitalised word of a KOI8-R text read as
// Windows-1251 starts small and goes on in capitals. A sample that shows
// that shape at least this often, and more than this many times as often
// as the usual one, is KOI8-R even where ICU's statistics, which know real
// Russian letter sequences, have too little to go on (made-up words, names).
constexpr std::size_t kMinCaseShifts = 8;
constexpr std::size_t kCaseShiftMargin = 4;

// Frequency in Russian text, per thousand letters, of а..я (the Windows-1251
// bytes 0xE0..0xFF) and ё.
constexpr std::array<double, 32> kLetterFrequency = {
    80.1, 15.9, 45.4, 17.0, 29.8, 84.5, 9.4, 16.5, 73.5, 12.1, 34.9, 44.0, 32.1, 67.0, 109.7, 28.1,
    47.3, 54.7, 62.6, 26.2, 2.6,  9.7,  4.8, 14.4, 7.3,  3.6,  0.4,  19.0, 17.4, 3.2,  6.4,   20.1,
};
constexpr double kYoFrequency = 0.4;

// The frequency of the Russian letter a Windows-1251 byte is (either case),
// 0 for anything else.
double FrequencyOfWorkingByte(unsigned char b) {
    if (b >= 0xE0) return kLetterFrequency[b - 0xE0];
    if (b >= 0xC0) return kLetterFrequency[b - 0xC0];
    if (b == 0xA8 || b == 0xB8) return kYoFrequency;
    return 0;
}

// How Russian the non-ASCII bytes of a sample look in one code page.
struct Reading {
    double letterSum = 0;     // sum of the letters' frequencies
    std::size_t letters = 0;  // non-ASCII bytes that are Russian letters
};

// The frequency of every byte's letter in a code page, through the working
// text, where every Russian letter has its Windows-1251 byte.
std::array<double, 256> FrequencyTable(Encoding encoding) {
    std::array<double, 256> frequency{};
    for (int b = 0x80; b < 0x100; ++b) {
        const std::string working = ToWorkingText(std::string(1, static_cast<char>(b)), encoding);
        frequency[static_cast<std::size_t>(b)] = FrequencyOfWorkingByte(static_cast<unsigned char>(working[0]));
    }
    return frequency;
}

Reading Read(std::string_view sample, Encoding encoding) {
    static const std::array<double, 256> windows1251 = FrequencyTable(Encoding::Windows1251);
    static const std::array<double, 256> koi8r = FrequencyTable(Encoding::Koi8R);
    static const std::array<double, 256> cp866 = FrequencyTable(Encoding::Cp866);
    const std::array<double, 256>& frequency = encoding == Encoding::Koi8R   ? koi8r
                                               : encoding == Encoding::Cp866 ? cp866
                                                                             : windows1251;
    Reading r;
    for (char c : sample) {
        const double f = frequency[static_cast<unsigned char>(c)];
        if (f > 0) {
            r.letterSum += f;
            ++r.letters;
        }
    }
    return r;
}

// True when the sample reads as Russian in `candidate` far better than in
// the other two code pages.
bool ClearlyReadsAs(Encoding candidate, std::string_view sample, std::size_t high) {
    const Reading reading = Read(sample, candidate);
    if (static_cast<double>(reading.letters) < kLetterShare * static_cast<double>(high)) return false;
    for (Encoding other : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866}) {
        if (other != candidate && reading.letterSum <= kLetterMargin * Read(sample, other).letterSum) return false;
    }
    return true;
}

// True when the sample's letters, read as Windows-1251, mostly turn from
// small to capital inside words, as KOI8-R read so does.
bool CaseShapeSaysKoi8r(std::string_view sample) {
    std::size_t smallThenCapital = 0, capitalThenSmall = 0;
    for (std::size_t k = 1; k < sample.size(); ++k) {
        const auto a = static_cast<unsigned char>(sample[k - 1]);
        const auto b = static_cast<unsigned char>(sample[k]);
        if (a < 0xC0 || b < 0xC0) continue;  // not two letters а..я, А..Я
        const bool aSmall = a >= 0xE0, bSmall = b >= 0xE0;
        smallThenCapital += aSmall && !bSmall;
        capitalThenSmall += !aSmall && bSmall;
    }
    return smallThenCapital >= kMinCaseShifts && smallThenCapital > kCaseShiftMargin * capitalThenSmall;
}

// ICU's confidence in each of the two code pages it knows.
struct IcuConfidence {
    std::int32_t windows1251 = 0;
    std::int32_t koi8r = 0;
};

IcuConfidence AskIcu(std::string_view sample) {
    IcuConfidence out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), &ucsdet_close);
    if (U_FAILURE(status)) return out;
    ucsdet_setText(detector.get(), sample.data(), static_cast<std::int32_t>(sample.size()), &status);
    std::int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status)) return out;
    for (std::int32_t k = 0; k < count; ++k) {
        UErrorCode s = U_ZERO_ERROR;
        const char* name = ucsdet_getName(matches[k], &s);
        const std::int32_t confidence = ucsdet_getConfidence(matches[k], &s);
        if (U_FAILURE(s) || !name) continue;
        if (std::strcmp(name, "windows-1251") == 0) out.windows1251 = std::max(out.windows1251, confidence);
        if (std::strcmp(name, "KOI8-R") == 0) out.koi8r = std::max(out.koi8r, confidence);
    }
    return out;
}

// The bytes without a UTF-8 character begun at their end and not finished:
// a lead byte followed by fewer continuation bytes than it announces.
std::string_view WithoutCutUtf8Character(std::string_view bytes) {
    std::size_t lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < 3 && (static_cast<unsigned char>(bytes[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return bytes;
    const auto b = static_cast<unsigned char>(bytes[lead - 1]);
    const std::size_t length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    return length > bytes.size() - lead + 1 ? bytes.substr(0, lead - 1) : bytes;
}

// The bytes without an odd last byte or a last high surrogate of UTF-16.
std::string_view WithoutCutUtf16Character(std::string_view bytes, Encoding encoding) {
    bytes = bytes.substr(0, bytes.size() & ~std::size_t{1});
    if (bytes.size() < 2) return bytes;
    const auto high = static_cast<unsigned char>(bytes[bytes.size() - (IsUtf16BigEndian(encoding) ? 2 : 1)]);
    return high >= 0xD8 && high <= 0xDB ? bytes.substr(0, bytes.size() - 2) : bytes;
}

// Where the zero bytes of a sample fall, and what its high bytes are: UTF-16
// of text in one alphabet puts a zero in the high byte of every ASCII
// character (every space and line break), practically never in a low one,
// and nearly every other high byte is the alphabet's own (0x04 for
// Cyrillic).
struct ZeroBytes {
    std::size_t zeroHigh = 0, zeroLow = 0, units = 0, alphabetHigh = 0;
};
ZeroBytes CountZeroBytes(std::string_view sample, bool bigEndian) {
    ZeroBytes z;
    z.units = sample.size() / 2;
    std::array<std::size_t, 256> highs{};
    for (std::size_t k = 0; k + 1 < sample.size(); k += 2) {
        const auto high = static_cast<unsigned char>(sample[bigEndian ? k : k + 1]);
        const auto low = static_cast<unsigned char>(sample[bigEndian ? k + 1 : k]);
        ++highs[high];
        z.zeroLow += low == 0;
    }
    z.zeroHigh = highs[0];
    z.alphabetHigh = *std::max_element(highs.begin() + 1, highs.end());
    return z;
}

// True when the zero bytes of a sample show UTF-16 in the byte order given:
// a high zero byte in at least one unit of 16 (and in a few at least: a
// file of a word or two cannot tell), low ones rare beside them, and nine
// units of ten ASCII or of one alphabet.
bool ZeroPatternSaysUtf16(std::string_view sample, bool bigEndian) {
    // Most texts hold no zero byte at all: told without counting.
    if (std::memchr(sample.data(), '\0', sample.size()) == nullptr) return false;
    const ZeroBytes z = CountZeroBytes(sample, bigEndian);
    return z.zeroHigh >= 4 && z.zeroHigh * 16 >= z.units && z.zeroLow * 8 <= z.zeroHigh &&
           (z.zeroHigh + z.alphabetHigh) * 10 >= z.units * 9;
}

// True when the bytes are `encoding` but for a few invalid pieces, which the
// valid characters that are no ASCII outnumber by far: a text cut inside a
// character, a stray byte. Text in a single-byte code page is never that,
// its every letter being an invalid piece of UTF-8.
bool NearlyValid(std::string_view bytes, Encoding encoding) {
    const InvalidPieces invalid = FindInvalidPieces(bytes, encoding, 0, kToleratedInvalidPieces + 1);
    if (invalid.count == 0) return true;
    if (invalid.count > kToleratedInvalidPieces) return false;
    if (IsUtf16(encoding)) return true;
    std::size_t nonAscii = 0;  // UTF-8 lead bytes
    for (char c : bytes) nonAscii += static_cast<unsigned char>(c) >= 0xC2 && static_cast<unsigned char>(c) <= 0xF4;
    return nonAscii >= invalid.count * (kValidPerInvalid + 1);
}

// A byte-order mark, or UTF-16 without one; nullopt for neither.
std::optional<Encoding> DetectAtStart(std::string_view bytes, bool cut) {
    if (bytes.substr(0, 3) == ByteOrderMark(Encoding::Utf8Bom)) return Encoding::Utf8Bom;
    const std::string_view sample = bytes.substr(0, kSampleSize);
    // A UTF-16 mark is taken when UTF-16 follows: "яю" in Windows-1251 are
    // the same two bytes as the little-endian mark. A few invalid pieces
    // are forgiven where the zero bytes show UTF-16 too.
    for (Encoding e : {Encoding::Utf16Le, Encoding::Utf16Be}) {
        if (bytes.substr(0, 2) != ByteOrderMark(e)) continue;
        const std::string_view whole = cut ? WithoutCutUtf16Character(bytes, e) : bytes;
        if (DecodeToUtf8(whole, e).exact ||
            (ZeroPatternSaysUtf16(sample, IsUtf16BigEndian(e)) && NearlyValid(whole, e)))
            return e;
    }
    // Without a mark, UTF-16 shows by its zero bytes, before the plain ASCII
    // it would otherwise pass for.
    for (Encoding e : {Encoding::Utf16LeNoBom, Encoding::Utf16BeNoBom}) {
        if (ZeroPatternSaysUtf16(sample, IsUtf16BigEndian(e)) &&
            NearlyValid(cut ? WithoutCutUtf16Character(bytes, e) : bytes, e))
            return e;
    }
    return std::nullopt;
}

// nullopt for bytes that are only ASCII. `atStart`: the bytes begin a text,
// so a byte-order mark and UTF-16 are looked for.
std::optional<Encoding> Detect(std::string_view bytes, bool cut, bool atStart) {
    // Eight bytes at a time over the ASCII before the first other byte.
    std::size_t at = 0;
    while (at + 8 <= bytes.size() && utf8fast::AllAscii(utf8fast::Load8(bytes.data() + at))) at += 8;
    const auto firstHigh = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(),
                                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (atStart) {
        if (const std::optional<Encoding> e = DetectAtStart(bytes, cut)) return e;
    }
    if (firstHigh == bytes.end()) return std::nullopt;
    const std::string_view utf8 = cut ? WithoutCutUtf8Character(bytes) : bytes;
    if (IsValidUtf8(utf8) || NearlyValid(utf8, Encoding::Utf8)) return Encoding::Utf8;

    // The sample starts with the line of the first non-ASCII byte (or a
    // little before that byte, in a long line).
    const std::size_t first = static_cast<std::size_t>(firstHigh - bytes.begin());
    const std::size_t lineStart = bytes.rfind('\n', first);
    const std::size_t near = first > kLeadIn ? first - kLeadIn : 0;
    const std::size_t begin = lineStart == std::string_view::npos ? near : std::max(near, lineStart + 1);
    const std::string_view letters = bytes.substr(begin, kSampleSize);

    std::size_t high = 0;
    for (char c : letters) high += static_cast<unsigned char>(c) >= 0x80;
    if (high < kMinEvidence) return Encoding::Windows1251;
    if (ClearlyReadsAs(Encoding::Cp866, letters, high)) return Encoding::Cp866;
    const IcuConfidence icu = AskIcu(letters);
    if (icu.koi8r >= kKoi8rConfidence && icu.koi8r > icu.windows1251) return Encoding::Koi8R;
    if (icu.windows1251 < kKoi8rConfidence && CaseShapeSaysKoi8r(letters)) return Encoding::Koi8R;
    return Encoding::Windows1251;
}

}  // namespace

Encoding DetectEncoding(std::string_view bytes, Encoding plainAscii) {
    return Detect(bytes, false, true).value_or(plainAscii);
}

Encoding DetectEncodingOfStart(std::string_view start, Encoding plainAscii) {
    return Detect(start, true, true).value_or(plainAscii);
}

std::optional<Encoding> DetectEncodingOfPiece(std::string_view piece, bool atTextStart, bool more) {
    return Detect(piece, more, atTextStart);
}

}  // namespace zerkalon
