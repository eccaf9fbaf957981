#include "storage/encoding_detection.h"

#include <gtest/gtest.h>

#include "tests/support/cp1251.h"

using namespace zerkalon;
using test::W;

namespace {

// A few lines of ordinary Russian prose.
const std::string kProse =
    "Утром Вера вышла к реке. Над рекой стоял туман, а на траве блестела роса.\r\n"
    "У самой воды сидел старый рыбак Тарас и смотрел на поплавок. Рядом на\r\n"
    "камне грелся кот, а в кустах у берега кричала ворона.\r\n";

TEST(EncodingDetection, TellsEveryEncodingOfAFewLinesOfProse) {
    for (Encoding e : kAllEncodings) {
        const std::string bytes = EncodeFromUtf8(kProse, e).bytes;
        EXPECT_EQ(DetectEncoding(bytes), e) << EncodingName(e);
        // Past a long English preamble too: the statistics read the Russian.
        if (ByteOrderMark(e).empty()) {
            const std::string preamble(100000, 'x');
            EXPECT_EQ(DetectEncoding(EncodeFromUtf8(preamble + "\n" + kProse, e).bytes), e) << EncodingName(e);
        }
    }
}

TEST(EncodingDetection, MadeUpWordsAreToldByTheirLettersCase) {
    // Syllables no Russian text holds, so ICU's statistics have little to
    // go on; every seventh word capitalised, as sentences and names are.
    const char* syllables[] = {"ку", "ра", "ще", "жю", "цэ", "ны", "фо", "бя", "ти", "ло", "шу", "хе"};
    const char* capitals[] = {"Ку", "Ра", "Ще", "Жю", "Цэ", "Ны", "Фо", "Бя", "Ти", "Ло", "Шу", "Хе"};
    std::string text;
    unsigned seed = 1;
    for (int word = 0; word < 2000; ++word) {
        const int length = 2 + word % 3;
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            const unsigned pick = (seed >> 16) % 12;
            text += (k == 0 && word % 7 == 0) ? capitals[pick] : syllables[pick];
        }
        text += word % 12 == 11 ? ".\r\n" : " ";
    }
    for (Encoding e : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866})
        EXPECT_EQ(DetectEncoding(EncodeFromUtf8(text, e).bytes), e) << EncodingName(e);
    // Capitals alone show no shape: a text in capitals stays Windows-1251.
    EXPECT_EQ(
        DetectEncoding(EncodeFromUtf8("КУРА ЩЕЖЮ ЦЭНЫ ФОБЯ ТИЛО ШУХЕ КУРА ЩЕЖЮ ЦЭНЫ", Encoding::Windows1251).bytes),
        Encoding::Windows1251);
}

TEST(EncodingDetection, ShortOrUnclearFilesAreWindows1251) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        // A rules table of a few lines in KOI8-R and in CP866: too little to go on.
        {"koi8-r rules", EncodeFromUtf8("к=k\r\nо=o\r\nт=t\r\nр=p\r\nс=c\r\n", Encoding::Koi8R).bytes},
        {"cp866 rules", EncodeFromUtf8("к=k\r\nо=o\r\nт=t\r\nр=p\r\nс=c\r\n", Encoding::Cp866).bytes},
        {"one word", W("кот")},
        {"koi8-r word", EncodeFromUtf8("котик", Encoding::Koi8R).bytes},
        // Latin-1 French: none of the three Cyrillic readings fits.
        {"latin-1", "Le caf\xE9 de la gare \xE0 c\xF4t\xE9 du th\xE9\xE2tre, o\xF9 l'on mange tr\xE8s bien."},
        // Not valid UTF-8 although it starts like it.
        {"broken utf-8", "\xD0\xBA\xD0\xBE\xD1"},
        // "яю" in Windows-1251 begins like a UTF-16 byte-order mark.
        {"яю", W("яюк")},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectEncoding(c.bytes), Encoding::Windows1251) << c.what;
}

TEST(EncodingDetection, PlainAsciiTakesTheDefaultOfItsKind) {
    EXPECT_EQ(DetectEncoding("kot=cat\r\n"), Encoding::Windows1251);
    EXPECT_EQ(DetectEncoding("kot=cat\r\n", Encoding::Utf8), Encoding::Utf8);
    EXPECT_EQ(DetectEncoding("", Encoding::Utf8), Encoding::Utf8);
    // A short UTF-8 file is still UTF-8: validity is no statistic.
    EXPECT_EQ(DetectEncoding("к=k"), Encoding::Utf8);
}

TEST(EncodingDetection, TheStartOfALongerTextMayEndInsideACharacter) {
    // "ѣ" is two bytes of UTF-8, "😀" four; in UTF-16 the latter is a
    // surrogate pair. Cut after every byte of the last character.
    const std::string prose = kProse + "кот ѣ 😀";
    for (Encoding e : {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be}) {
        const std::string bytes = EncodeFromUtf8(prose, e).bytes;
        ASSERT_EQ(DetectEncodingOfStart(bytes), e) << EncodingName(e);
        for (std::size_t cut = 1; cut <= 3; ++cut) {
            const std::string start = bytes.substr(0, bytes.size() - cut);
            EXPECT_EQ(DetectEncodingOfStart(start), e) << EncodingName(e) << " less " << cut;
            // A whole file ending so holds one invalid piece, which it
            // keeps its encoding through.
            EXPECT_EQ(DetectEncoding(start), e) << EncodingName(e) << " less " << cut;
        }
    }
    // A single-byte text ending in a byte that could begin UTF-8 is told as
    // before ("а" is 0xE0 in Windows-1251).
    for (Encoding e : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866})
        EXPECT_EQ(DetectEncodingOfStart(EncodeFromUtf8(kProse + "вода", e).bytes), e) << EncodingName(e);
}

TEST(EncodingDetection, AFewInvalidPiecesKeepAUtfTextItsEncodingManyDoNot) {
    const std::string utf8 = EncodeFromUtf8(kProse, Encoding::Utf8).bytes;
    const std::string le = EncodeFromUtf8(kProse, Encoding::Utf16Le).bytes;
    const std::string leBare = EncodeFromUtf8(kProse, Encoding::Utf16LeNoBom).bytes;
    const std::string be = EncodeFromUtf8(kProse, Encoding::Utf16Be).bytes;
    const std::string loneSurrogate("\x00\xD8", 2);  // little-endian D800 with no partner
    std::string manyStray = utf8;
    for (int k = 0; k < 9; ++k) manyStray.insert(manyStray.size() / 10 * static_cast<std::size_t>(k + 1), "\xFF");
    const struct {
        std::string bytes;
        Encoding expected;
        const char* what;
    } cases[] = {
        {utf8.substr(0, utf8.size() - 1) + "\n", Encoding::Utf8, "UTF-8 cut inside a character, then more"},
        {utf8 + "\xD1 \xD1", Encoding::Utf8, "two stray lead bytes"},
        {utf8.substr(0, 40) + "\xBE" + utf8.substr(40), Encoding::Utf8, "a stray continuation byte inside"},
        {manyStray, Encoding::Windows1251, "nine stray bytes are too many"},
        {le + "x", Encoding::Utf16Le, "UTF-16LE with one extra byte"},
        {be + "x", Encoding::Utf16Be, "UTF-16BE with one extra byte"},
        {le.substr(0, 20) + loneSurrogate + le.substr(20), Encoding::Utf16Le, "UTF-16LE with a lone surrogate"},
        {leBare + "x", Encoding::Utf16LeNoBom, "UTF-16LE without a mark, one extra byte"},
        // Windows-1251 stays itself: each of its letters is a piece UTF-8 lacks.
        {W(kProse) + "\xD1\x81", Encoding::Windows1251, "Windows-1251 holding one valid UTF-8 pair"},
        {W("кот\0ток\0сок\0тор\0"), Encoding::Windows1251, "Windows-1251 with a few NUL bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectEncoding(c.bytes), c.expected) << c.what;
}

TEST(EncodingDetection, Utf16WithoutAMarkIsToldByItsZeroBytes) {
    for (Encoding e : {Encoding::Utf16LeNoBom, Encoding::Utf16BeNoBom}) {
        // Russian prose, and plain ASCII, which would otherwise pass for ASCII.
        EXPECT_EQ(DetectEncoding(EncodeFromUtf8(kProse, e).bytes), e) << EncodingName(e);
        EXPECT_EQ(DetectEncoding(EncodeFromUtf8("kot = cat, tok = current\r\n", e).bytes, Encoding::Utf8), e)
            << EncodingName(e);
        // Read and written back without a mark, byte for byte.
        const std::string bytes = EncodeFromUtf8(kProse, e).bytes;
        EXPECT_EQ(bytes.substr(0, 2), std::string(e == Encoding::Utf16LeNoBom ? "\x23\x04" : "\x04\x23", 2));
        EXPECT_EQ(EncodeFromUtf8(DecodeToUtf8(bytes, e).utf8, e).bytes, bytes);
    }
    // A word or two cannot tell: read as the bytes say otherwise.
    EXPECT_EQ(DetectEncoding(EncodeFromUtf8("кот", Encoding::Utf16LeNoBom).bytes), Encoding::Windows1251);
}

TEST(EncodingDetection, APieceOfOnlyAsciiDecidesNothing) {
    EXPECT_EQ(DetectEncodingOfPiece("plain ascii\r\n", true, true), std::nullopt);
    EXPECT_EQ(DetectEncodingOfPiece("plain ascii\r\n", false, false), std::nullopt);
    // A later piece is looked at for what it holds, never for a mark.
    const std::string utf8 = EncodeFromUtf8(kProse, Encoding::Utf8).bytes;
    EXPECT_EQ(DetectEncodingOfPiece(utf8.substr(0, utf8.size() - 1), false, true), Encoding::Utf8);
    EXPECT_EQ(DetectEncodingOfPiece(W(kProse), false, false), Encoding::Windows1251);
    EXPECT_EQ(DetectEncodingOfPiece("\xFF\xFE" + W(kProse), false, false), Encoding::Windows1251);
    EXPECT_EQ(DetectEncodingOfPiece(EncodeFromUtf8(kProse, Encoding::Utf16Le).bytes, true, false), Encoding::Utf16Le);
}

}  // namespace
