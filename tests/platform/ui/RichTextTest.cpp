/*
 * Parses marked-up strings into runs of code points, each with one colour and size, and compares
 * them with the expected pieces. The colour and size passed in are the base style, which tags
 * override until they close.
 */
#include <gtest/gtest.h>

#include "ui/RichText.h"

namespace {

// Makes runs comparable with plain literals; anything beyond ASCII shows as a question mark, so
// exact code points are checked separately.
std::string plain(const ui::TextRun& r) {
    std::string s;
    for (uint32_t c : r.codepoints) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

TEST(RichText, SplitsRunsByStyle) {
    const engine::Color white{1, 1, 1, 1};
    struct Case {
        const char* text;
        bool rich;
        std::vector<std::string> runs;
        std::vector<float> reds;  // each run's red channel
        std::vector<int> sizes;
    };
    // Closing an inner tag brings back the outer style: c is green again after the red b, so its
    // red channel is 0. When an opening tag is malformed, its closing tag stays as text too.
    const Case cases[] = {
        {"plain", true, {"plain"}, {1}, {24}},
        {"Time <color=#ff0000>01:23</color> s", true, {"Time ", "01:23", " s"}, {1, 1, 1}, {24, 24, 24}},
        {"<color=#00ff00>a<color=red>b</color>c</color>", true, {"a", "b", "c"}, {0, 1, 0}, {24, 24, 24}},
        {"<size=40>Big</size>", true, {"Big"}, {1}, {40}},
        {"<color=#00000080>x</color>", true, {"x"}, {0}, {24}},
        // Unknown or malformed tags are text.
        {"a <blink>b", true, {"a <blink>b"}, {1}, {24}},
        {"<color=#zz0000>x</color>", true, {"<color=#zz0000>x</color>"}, {1}, {24}},
        {"1 < 2", true, {"1 < 2"}, {1}, {24}},
        // Rich text off: tags stay as written.
        {"<b>x</b>", false, {"<b>x</b>"}, {1}, {24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto runs = ui::parseRichText(c.text, white, 24, c.rich);
        // Fatal, because the loop below indexes the expected lists by run number.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(plain(runs[i]), c.runs[i]);
            EXPECT_FLOAT_EQ(runs[i].color.r, c.reds[i]);
            EXPECT_EQ(runs[i].size, c.sizes[i]);
        }
    }
}

TEST(RichText, DecodesUtf8AndAlpha) {
    // C3 A9 decodes to E9 and E2 82 AC to 20AC, both in one run as the style does not change. The
    // last two colour digits are alpha: hex 40 is 64 of 255.
    const auto runs = ui::parseRichText("\xC3\xA9\xE2\x82\xAC<color=#ffffff40>!</color>", {1, 1, 1, 1}, 20, true);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].codepoints, (std::vector<uint32_t>{0xE9, 0x20AC}));
    EXPECT_NEAR(runs[1].color.a, 64.f / 255.f, 1e-6f);
    // A broken sequence becomes the replacement character, not a crash.
    const auto bad = ui::parseRichText("\xC3", {1, 1, 1, 1}, 20, true);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].codepoints, (std::vector<uint32_t>{0xFFFD}));
}

}  // namespace
