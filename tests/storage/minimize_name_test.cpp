#include "storage/minimize_name.h"

#include <vector>

#include <gtest/gtest.h>

using namespace zerkalon;

namespace {

int Chars(std::string_view s) { return static_cast<int>(s.size()); }

// Every form MinimizeName passes through, from the full path to the last:
// a width function that finds every form too wide records them all.
std::vector<std::string> Steps(const std::string& path) {
    std::vector<std::string> steps;
    const std::string last = MinimizeName(path, 0, [&steps](std::string_view s) {
        steps.emplace_back(s);
        return 1;
    });
    steps.push_back(last);
    return steps;
}

}  // namespace

TEST(MinimizeName, DropsLeadingFoldersBehindAMarkerUntilItFits) {
    struct Case {
        std::string path;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"/opt/Tool/rules/mine.zkp",
         {"/opt/Tool/rules/mine.zkp", "/.../Tool/rules/mine.zkp", "/.../rules/mine.zkp", "/.../mine.zkp",
          ".../mine.zkp", "mine.zkp"}},
        {"/mine.zkp", {"/mine.zkp", "mine.zkp"}},
        {"//server/share/dir/x.zkw",
         {"//server/share/dir/x.zkw", "/.../server/share/dir/x.zkw", "/.../share/dir/x.zkw", "/.../dir/x.zkw",
          "/.../x.zkw", ".../x.zkw", "x.zkw"}},
        {"rel/a/x", {"rel/a/x", ".../a/x", ".../x", "x"}},
        {"x.zkw", {"x.zkw"}},
        // A folder whose name starts with a full stop is a folder, not the marker.
        {"/.c/a/b/x", {"/.c/a/b/x", "/.../a/b/x", "/.../b/x", "/.../x", ".../x", "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Steps(c.path), c.steps) << c.path;
}

TEST(MinimizeName, TakesTheFirstFormThatFitsAndMeasuresWithTheCallersWidths) {
    const std::string path = "/home/user/data/words.zkw";
    EXPECT_EQ(MinimizeName(path, 100, Chars), path);
    EXPECT_EQ(MinimizeName(path, 20, Chars), "/.../data/words.zkw");
    EXPECT_EQ(MinimizeName(path, 3, Chars), "words.zkw");  // the name alone may still be too wide
    // Wide letters: each byte of a multi-byte character counts as 3 pixels here.
    const auto wide = [](std::string_view s) {
        int w = 0;
        for (unsigned char c : s) w += c >= 0x80 ? 3 : 1;
        return w;
    };
    EXPECT_EQ(MinimizeName("/d/Словарь/a.zkw", 20, wide), "/.../a.zkw");
}
