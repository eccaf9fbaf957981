#include "storage/text_encodings.h"

#include <gtest/gtest.h>

#include "storage/cp1251_utf8.h"
#include "tests/support/cp1251.h"

using namespace zerkalon;
using test::W;

namespace {

// A pangram in every encoding; the single-byte forms were made by iconv.
const std::string kPangram = "Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЖИК";

struct Form {
    Encoding encoding;
    std::string bytes;
};

std::vector<Form> PangramForms() {
    const std::string koi8r =
        "\xF3\xDF\xC5\xDB\xD8 \xD6\xC5 \xC5\xDD\xA3 \xDC\xD4\xC9\xC8 \xCD\xD1\xC7\xCB\xC9\xC8 "
        "\xC6\xD2\xC1\xCE\xC3\xD5\xDA\xD3\xCB\xC9\xC8 \xC2\xD5\xCC\xCF\xCB, \xC4\xC1 \xD7\xD9\xD0\xC5\xCA "
        "\xDE\xC1\xC0. \xB3\xF6\xE9\xEB";
    const std::string cp866 =
        "\x91\xEA\xA5\xE8\xEC \xA6\xA5 \xA5\xE9\xF1 \xED\xE2\xA8\xE5 \xAC\xEF\xA3\xAA\xA8\xE5 "
        "\xE4\xE0\xA0\xAD\xE6\xE3\xA7\xE1\xAA\xA8\xE5 \xA1\xE3\xAB\xAE\xAA, \xA4\xA0 \xA2\xEB\xAF\xA5\xA9 "
        "\xE7\xA0\xEE. \xF0\x86\x88\x8A";
    // UTF-16: every character of the pangram is in the Basic Multilingual Plane.
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (std::size_t i = 0; i < kPangram.size();) {
        const unsigned char c = static_cast<unsigned char>(kPangram[i]);
        unsigned u = c;
        if (c >= 0x80) {
            u = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(kPangram[i + 1]) & 0x3Fu);
            i += 2;
        } else {
            ++i;
        }
        le += static_cast<char>(u & 0xFF);
        le += static_cast<char>(u >> 8);
        be += static_cast<char>(u >> 8);
        be += static_cast<char>(u & 0xFF);
    }
    return {
        {Encoding::Utf8, kPangram}, {Encoding::Utf8Bom, "\xEF\xBB\xBF" + kPangram}, {Encoding::Utf16Le, le},
        {Encoding::Utf16Be, be},    {Encoding::Windows1251, W(kPangram)},           {Encoding::Koi8R, koi8r},
        {Encoding::Cp866, cp866},
    };
}

TEST(TextEncodings, OneTextInEveryEncodingIsOneWorkingTextAndSavesBackTheSame) {
    for (const Form& f : PangramForms()) {
        SCOPED_TRACE(EncodingName(f.encoding));
        EXPECT_EQ(ToWorkingText(f.bytes, f.encoding), W(kPangram));
        const DecodedText decoded = DecodeToUtf8(f.bytes, f.encoding);
        EXPECT_TRUE(decoded.exact);
        EXPECT_EQ(decoded.utf8, kPangram);
        const EncodedText encoded = EncodeFromUtf8(decoded.utf8, f.encoding);
        EXPECT_TRUE(encoded.exact);
        EXPECT_EQ(encoded.bytes, f.bytes);
        const EncodedText results = FromWorkingText(W(kPangram), f.encoding);
        EXPECT_TRUE(results.exact);
        EXPECT_EQ(results.bytes, f.bytes);
    }
}

TEST(TextEncodings, EveryByteOfTheSingleByteEncodingsRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (Encoding e : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866}) {
        SCOPED_TRACE(EncodingName(e));
        const DecodedText decoded = DecodeToUtf8(all, e);
        EXPECT_TRUE(decoded.exact);
        const EncodedText back = EncodeFromUtf8(decoded.utf8, e);
        EXPECT_TRUE(back.exact);
        EXPECT_EQ(back.bytes, all);
        // ASCII reads as ASCII, control codes included.
        EXPECT_EQ(decoded.utf8.substr(0, 0x80), all.substr(0, 0x80));
    }
}

TEST(TextEncodings, CharactersWindows1251LacksAreForeignInTheWorkingTextOnly) {
    struct Case {
        Encoding encoding;
        std::string bytes;
        std::string working;
    };
    const Case cases[] = {
        // ѣ, Ω and an emoji (a surrogate pair in UTF-16) are not in Windows-1251.
        {Encoding::Utf8, "кѣот Ω \xF0\x9F\x98\x80!", W("к") + "\x98" + W("от") + " \x98 \x98!"},
        {Encoding::Utf16Le, std::string("\xFF\xFE\x63\x04\x3D\xD8\x00\xDE", 8), "\x98\x98"},
        {Encoding::Utf16Be, std::string("\xFE\xFF\x04\x3A\xD8\x3D\xDE\x00", 8), W("к") + "\x98"},
        // KOI8-R's box drawing and CP866's square root.
        {Encoding::Koi8R, "\xCB\xA0\xCF", W("к") + "\x98" + W("о")},
        {Encoding::Cp866, "\xAA\xFB\xAE", W("к") + "\x98" + W("о")},
        // The unassigned byte of Windows-1251 is itself.
        {Encoding::Windows1251, "a\x98z", "a\x98z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodingName(c.encoding));
        EXPECT_EQ(ToWorkingText(c.bytes, c.encoding), c.working);
        // The Unicode form keeps them, so a save gives the file back.
        const DecodedText decoded = DecodeToUtf8(c.bytes, c.encoding);
        EXPECT_TRUE(decoded.exact);
        EXPECT_EQ(EncodeFromUtf8(decoded.utf8, c.encoding).bytes, c.bytes);
    }
    EXPECT_EQ(Utf8ToWorkingText("ѣ\xC2\x98"), "\x98\x98");
}

TEST(TextEncodings, IllFormedInputIsMarkedInexact) {
    struct Case {
        Encoding encoding;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {Encoding::Utf8,
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {Encoding::Utf8, "\xD0", "\xEF\xBF\xBD"},  // cut short
        {Encoding::Utf16Le,
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a\xEF\xBF\xBD"},  // odd last byte
        {Encoding::Utf16Le,
         std::string("\xFF\xFE\x00\xDC"
                     "a\0",
                     6),
         "\xEF\xBF\xBD"
         "a"},                                                                    // lone trail surrogate
        {Encoding::Utf16Be, std::string("\xFE\xFF\xD8\x00", 4), "\xEF\xBF\xBD"},  // lead surrogate at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const DecodedText d = DecodeToUtf8(c.bytes, c.encoding);
        EXPECT_FALSE(d.exact);
        EXPECT_EQ(d.utf8, c.utf8);
        EXPECT_EQ(ToWorkingText(c.bytes, c.encoding).find('?'), std::string::npos);
    }
}

TEST(TextEncodings, EncodingACharacterTheTargetLacksGivesAQuestionMark) {
    struct Case {
        Encoding encoding;
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {Encoding::Windows1251, "ѣ1", "?1"},
        {Encoding::Koi8R, "№5", "?5"},
        {Encoding::Cp866, "€", "?"},
        {Encoding::Utf8, "\xFF", "\xFF"},  // kept as it is, but not exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const EncodedText e = EncodeFromUtf8(c.utf8, c.encoding);
        EXPECT_FALSE(e.exact);
        EXPECT_EQ(e.bytes, c.bytes);
    }
    const EncodedText number = FromWorkingText(
        "\xB9"
        "5",
        Encoding::Koi8R);  // № in Windows-1251
    EXPECT_FALSE(number.exact);
    EXPECT_EQ(number.bytes, "?5");
}

TEST(TextEncodings, ByteOrderMarks) {
    // Written by the encodings that have one; a UTF-8 mark is dropped even
    // when the file is read as plain UTF-8.
    EXPECT_EQ(EncodeFromUtf8("a", Encoding::Utf8Bom).bytes,
              "\xEF\xBB\xBF"
              "a");
    EXPECT_EQ(EncodeFromUtf8("a", Encoding::Utf8).bytes, "a");
    EXPECT_EQ(DecodeToUtf8("\xEF\xBB\xBF"
                           "a",
                           Encoding::Utf8)
                  .utf8,
              "a");
    EXPECT_EQ(ToWorkingText("\xEF\xBB\xBF"
                            "a",
                            Encoding::Utf8),
              "a");
    EXPECT_EQ(EncodeFromUtf8("", Encoding::Utf16Be).bytes, "\xFE\xFF");
    // A UTF-16 file without its mark is still read in the byte order named.
    EXPECT_EQ(DecodeToUtf8(std::string("a\0", 2), Encoding::Utf16Le).utf8, "a");
    // Only a leading mark is one.
    EXPECT_EQ(ToWorkingText("a\xEF\xBB\xBF", Encoding::Utf8), "a\x98");
}

TEST(TextEncodings, NamesAndAliases) {
    for (Encoding e : kAllEncodings) EXPECT_EQ(EncodingFromName(EncodingName(e)), e) << EncodingName(e);
    const std::pair<const char*, Encoding> aliases[] = {
        {"utf8", Encoding::Utf8},          {"UTF-8-BOM", Encoding::Utf8Bom}, {"utf-16", Encoding::Utf16Le},
        {"cp1251", Encoding::Windows1251}, {"KOI8R", Encoding::Koi8R},       {"ibm866", Encoding::Cp866},
        {"866", Encoding::Cp866},
    };
    for (const auto& [name, e] : aliases) EXPECT_EQ(EncodingFromName(name), e) << name;
    for (const char* bad : {"", "latin1", "utf-32", "koi8-u"}) EXPECT_EQ(EncodingFromName(bad), std::nullopt) << bad;
}

}  // namespace

// Long texts go through block-wise fast paths; short ones character by
// character. Every kind of piece, at every offset within a long text of
// Cyrillic and ASCII, must convert as it does alone.
TEST(TextEncodings, APieceConvertsTheSameAnywhereInALongText) {
    const std::string pieces[] = {
        "\xC2\x98",          // U+0098, the code page's unassigned byte
        "\xD0\x81\xD1\x91",  // Ё ё
        "\xE2\x84\x96",      // № (three bytes, in the code page)
        "\xE6\x97\xA5",      // 日 (three bytes, not in it)
        "\xF0\x9F\x98\x80",  // an emoji (four bytes)
        "\xFF",              // no UTF-8 at all
        "\xD0",              // cut short
        "\xC0\xAF",          // overlong "/"
        "\xC1\xBF",          // overlong
        "\xED\xA0\x80",      // a surrogate
        "\xBF",              // a trail byte alone
        "\xD0\xD0\x90",      // a lead, then a whole character
    };
    const std::string around = "Съешь же ещё этих мягких французских булок, да выпей чаю. abc ";
    const std::string aroundWorking = W(around);
    struct Conversion {
        const char* name;
        std::string (*convert)(std::string_view);
    };
    const Conversion conversions[] = {
        {"Utf8ToCp1251", [](std::string_view s) { return Utf8ToCp1251(s); }},
        {"Utf8ToWorkingText", [](std::string_view s) { return Utf8ToWorkingText(s); }},
        {"Windows-1251", [](std::string_view s) { return EncodeFromUtf8(s, Encoding::Windows1251).bytes; }},
        {"KOI8-R", [](std::string_view s) { return EncodeFromUtf8(s, Encoding::Koi8R).bytes; }},
    };
    for (const Conversion& c : conversions) {
        const std::string convertedAround = c.convert(around);
        for (const std::string& piece : pieces) {
            const std::string alone = c.convert(piece);
            for (std::size_t offset = 0; offset <= 40; ++offset) {
                // The piece after `offset` bytes, never inside a character.
                std::size_t cut = offset;
                while (cut < around.size() && (static_cast<unsigned char>(around[cut]) & 0xC0) == 0x80) ++cut;
                const std::string text = around.substr(0, cut) + piece + " " + around + around;
                const std::string before = c.convert(around.substr(0, cut));
                SCOPED_TRACE(std::string(c.name) + " offset " + std::to_string(offset) + " piece " + piece);
                EXPECT_EQ(c.convert(text), before + alone + " " + convertedAround + convertedAround);
            }
        }
    }
    // Validity: an ill-formed piece anywhere makes the whole ill-formed.
    EXPECT_TRUE(IsValidUtf8(around + around + around));
    for (const std::string& piece : pieces) {
        for (std::size_t offset = 0; offset <= 40; ++offset) {
            std::size_t cut = offset;
            while (cut < around.size() && (static_cast<unsigned char>(around[cut]) & 0xC0) == 0x80) ++cut;
            const std::string text = around.substr(0, cut) + piece + around + around;
            EXPECT_EQ(IsValidUtf8(text), IsValidUtf8(piece)) << offset << " " << piece;
        }
    }
    // And the exactness: one inexact piece anywhere makes the whole inexact.
    std::string out;
    EXPECT_TRUE(Utf8ToCp1251Exact(around + around + around, out));
    EXPECT_EQ(out, aroundWorking + aroundWorking + aroundWorking);
    EXPECT_FALSE(Utf8ToCp1251Exact(around + around + "\xE6\x97\xA5" + around, out));
    EXPECT_FALSE(EncodeFromUtf8(around + around + "\xFF" + around, Encoding::Windows1251).exact);
    EXPECT_TRUE(EncodeFromUtf8(around + around + around, Encoding::Cp866).exact);
}

TEST(TextEncodings, EverySingleByteConvertsTheSameAnywhereInALongText) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (Encoding e : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866}) {
        std::string expected;
        for (char c : all) expected += DecodeToUtf8(std::string(1, c), e).utf8;
        for (std::size_t offset = 0; offset < 40; ++offset) {
            const std::string text = std::string(offset, 'x') + all + all;
            EXPECT_EQ(DecodeToUtf8(text, e).utf8, std::string(offset, 'x') + expected + expected);
            EXPECT_EQ(EncodeFromUtf8(std::string(offset, 'x') + expected + expected, e).bytes, text);
        }
        EXPECT_EQ(Utf8ToWorkingText(DecodeToUtf8(all, Encoding::Windows1251).utf8), all);
    }
    EXPECT_EQ(Cp1251ToUtf8(all + all), DecodeToUtf8(all + all, Encoding::Windows1251).utf8);
}

TEST(TextEncodings, InvalidPiecesAreFoundWithTheirOffsets) {
    const struct {
        Encoding encoding;
        std::string bytes;
        std::size_t count;
        std::vector<std::uint64_t> offsets;
    } cases[] = {
        {Encoding::Utf8, "кот", 0, {}},
        {Encoding::Utf8, "к\xFFот\xD0", 2, {2, 7}},
        {Encoding::Utf8, "\xD0\xBA\xE2\x82", 1, {2}},  // a three-byte character cut after two
        {Encoding::Utf16Le, std::string("\xFF\xFE\x3A\x04\x00\xD8\x3E\x04x", 9), 2, {4, 8}},
        {Encoding::Utf16BeNoBom, std::string("\xDC\x00\x04\x3A", 4), 1, {0}},
        {Encoding::Windows1251, "\xFF\x00\x98", 0, {}},
    };
    for (const auto& c : cases) {
        const InvalidPieces found = FindInvalidPieces(c.bytes, c.encoding);
        EXPECT_EQ(found.count, c.count) << EncodingName(c.encoding) << " " << c.bytes;
        EXPECT_EQ(found.offsets, c.offsets) << EncodingName(c.encoding) << " " << c.bytes;
    }
    // Only the first offsets are kept; counting may stop early.
    std::string many;
    for (int k = 0; k < 20; ++k) many += "a\xFF";
    EXPECT_EQ(FindInvalidPieces(many, Encoding::Utf8, 3).offsets, (std::vector<std::uint64_t>{1, 3, 5}));
    EXPECT_EQ(FindInvalidPieces(many, Encoding::Utf8, 3).count, 20u);
    EXPECT_EQ(FindInvalidPieces(many, Encoding::Utf8, 0, 9).count, 9u);
}
