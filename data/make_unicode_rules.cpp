// Writes unicode.zkp, the rules file drawn from Unicode's confusable data:
// for every Cyrillic letter of Windows-1251 whose UTS #39 skeleton (ICU's
// uspoof_getSkeleton) is made only of ASCII letters and digits, the line
// "letter=skeleton". Lines follow the code page's byte order, in
// Windows-1251 with CR LF, as every rules file.
//
// Usage: make_unicode_rules OUTPUT
#include <cstdio>
#include <string>

#include <unicode/ucnv.h>
#include <unicode/uspoof.h>

namespace {

bool IsAsciiLetterOrDigit(UChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsCyrillic(UChar c) { return c >= 0x0400 && c <= 0x04FF; }

int Fail(const char* what, UErrorCode status) {
    std::fprintf(stderr, "make_unicode_rules: %s: %s\n", what, u_errorName(status));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_unicode_rules OUTPUT\n");
        return 2;
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* cp1251 = ucnv_open("windows-1251", &status);
    if (U_FAILURE(status)) return Fail("windows-1251 converter", status);
    USpoofChecker* spoof = uspoof_open(&status);
    if (U_FAILURE(status)) return Fail("confusable data", status);

    std::string rules;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        UChar letter[2];
        status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(cp1251, letter, 2, &byte, 1, &status);
        if (U_FAILURE(status) || n != 1 || !IsCyrillic(letter[0]) || !u_isalpha(letter[0])) continue;
        UChar skeleton[16];
        status = U_ZERO_ERROR;
        const int32_t length = uspoof_getSkeleton(spoof, 0, letter, 1, skeleton, 16, &status);
        if (U_FAILURE(status) || length == 0) continue;
        std::string value;
        for (int32_t k = 0; k < length && IsAsciiLetterOrDigit(skeleton[k]); ++k)
            value += static_cast<char>(skeleton[k]);
        if (static_cast<int32_t>(value.size()) != length) continue;
        rules += byte;
        rules += '=';
        rules += value;
        rules += "\r\n";
    }
    uspoof_close(spoof);
    ucnv_close(cp1251);

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(rules.data(), 1, rules.size(), f) != rules.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
