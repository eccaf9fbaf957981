#include "utf8_fast_paths.h"

namespace zerkalon::utf8fast {
namespace {

// Four lookups at a time into separate sums. (GCC would otherwise build
// vectors out of the single lookups, several times slower.)
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
std::size_t
Utf8Length(const unsigned char* in, std::size_t n, const ByteForms& forms) {
    std::size_t a = 0, b = 0, c = 0, d = 0, i = 0;
    for (; i + 4 <= n; i += 4) {
        a += forms.length[in[i]];
        b += forms.length[in[i + 1]];
        c += forms.length[in[i + 2]];
        d += forms.length[in[i + 3]];
    }
    for (; i < n; ++i) a += forms.length[in[i]];
    return a + b + c + d;
}

}  // namespace

// The UTF-8 text of single-byte text.
std::string ToUtf8(std::string_view bytes, const ByteForms& forms) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    const std::size_t size = Utf8Length(in, n, forms);
    std::string out(size, '\0');
    char* w = out.data();
    char* const end = w + size;
    std::size_t i = 0;
    // Eight bytes at a time while there is room for their longest forms
    // (and the fourth byte each form write spills).
    while (i + 8 <= n && end - w >= 32) {
        const std::uint64_t v = Load8(bytes.data() + i);
        if (AllAscii(v)) {
            std::memcpy(w, &v, 8);
            w += 8;
        } else {
            for (std::size_t k = 0; k < 8; ++k) {
                const unsigned char b = in[i + k];
                std::memcpy(w, forms.form[b].data(), 4);
                w += forms.length[b];
            }
        }
        i += 8;
    }
    for (; i < n; ++i) {
        const unsigned char b = in[i];
        std::memcpy(w, forms.form[b].data(), forms.length[b]);
        w += forms.length[b];
    }
    return out;
}

}  // namespace zerkalon::utf8fast
