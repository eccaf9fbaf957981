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
            // A whole file ending so is broken, and no UTF-8 or UTF-16.
            if (e == Encoding::Utf8) {
                EXPECT_EQ(DetectEncoding(start), Encoding::Windows1251) << cut;
            }
        }
    }
    // Only a character begun at the very end is let off.
    EXPECT_EQ(DetectEncodingOfStart(EncodeFromUtf8(kProse, Encoding::Utf8).bytes + "\xD1 \xD1"), Encoding::Windows1251);
    EXPECT_EQ(DetectEncodingOfStart(EncodeFromUtf8(kProse, Encoding::Utf8).bytes + "\xBE"), Encoding::Windows1251);
    // A single-byte text ending in a byte that could begin UTF-8 is told as
    // before ("а" is 0xE0 in Windows-1251).
    for (Encoding e : {Encoding::Windows1251, Encoding::Koi8R, Encoding::Cp866})
        EXPECT_EQ(DetectEncodingOfStart(EncodeFromUtf8(kProse + "вода", e).bytes), e) << EncodingName(e);
}

}  // namespace
