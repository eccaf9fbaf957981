// Path shortening with a fuzzed path, width limit and per-byte widths. It
// must end after a bounded number of measurements, give a result that ends
// with the file name, take the first form that fits, and every form must be
// the path itself, the file name alone, or a marker followed by a tail of the
// path that starts at a folder boundary.
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <string_view>
#include <vector>

#include "storage/minimize_name.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

bool IsForm(const std::string& form, const std::string& path, const std::string& name) {
    if (form == path || form == name) return true;
    std::string_view rest = form;
    if (rest.starts_with("/.../"))
        rest.remove_prefix(5);
    else if (rest.starts_with(".../"))
        rest.remove_prefix(4);
    else
        return false;
    if (!path.ends_with(rest)) return false;
    // The tail begins right after a slash of the path.
    const std::size_t at = path.size() - rest.size();
    return at > 0 && path[at - 1] == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    FuzzedDataProvider in(data, size);
    int weights[256];
    for (int& w : weights) w = 1;
    const int heavy = in.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < heavy; ++i) weights[in.ConsumeIntegral<std::uint8_t>()] = in.ConsumeIntegralInRange<int>(0, 40);
    const int maxWidth = in.ConsumeIntegralInRange<int>(-1, 300);
    const std::string path = in.ConsumeRemainingBytesAsString();

    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    std::vector<std::string> measured;
    const auto width = [&](std::string_view s) {
        Check(measured.size() <= path.size() + 4);  // ends: every step drops something
        measured.emplace_back(s);
        long long w = 0;
        for (unsigned char c : s) w += weights[c];
        return static_cast<int>(w);
    };
    const auto fits = [&](const std::string& s) {
        long long w = 0;
        for (unsigned char c : s) w += weights[c];
        return w <= maxWidth;
    };
    const std::string result = zerkalon::MinimizeName(path, maxWidth, width);

    Check(result.ends_with(name));
    Check(IsForm(result, path, name));
    // The first form that fits, else the file name alone.
    for (const std::string& form : measured) {
        Check(IsForm(form, path, name));
        if (form != result) Check(!fits(form));
    }
    if (result != name) Check(fits(result));
    // Every form measured is shorter than the one before, past the first cut.
    for (std::size_t i = 2; i < measured.size(); ++i) Check(measured[i].size() < measured[i - 1].size());
    return 0;
}
