// Every panel of the ride, laid out from the real "GamePlay" scene for
// windows of 16:9 (1280x720, 1920x1080) and 4:3 (1024x768, 800x600), with
// and without a gamepad plugged in: each button lies inside the window and
// no two overlap; every text is big enough to read, its words fit the box it
// is drawn in, it stays inside the window, and it runs into no other text
// and no button but its own. Texts are measured with the font the window
// draws with, wrapped the way the window wraps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stb_truetype.h>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "gameplay/RideFixture.h"
#include "gameplay/RidePanelShow.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Text.h"
#include "ui/UiLayout.h"

namespace {

using Rect = ui::RectTransform::Rect;

// The smallest text a player at the far end of a desk still reads, in window pixels.
constexpr float kMinTextPixels = 14.f;

const char* fontFile() {
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(p)) return p;
    return nullptr;
}

// The window's font metrics (see desktop/Font and desktop/UiRenderer::text).
class Measure {
public:
    bool load(const char* file) {
        std::ifstream in(file, std::ios::binary);
        ttf_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !ttf_.empty() && stbtt_InitFont(&info_, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0));
    }
    float advance(unsigned char c, float px) const {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info_, c, &adv, &lsb);
        return static_cast<float>(adv) * stbtt_ScaleForPixelHeight(&info_, px);
    }
    float lineHeight(float px) const {
        int a = 0, d = 0, g = 0;
        stbtt_GetFontVMetrics(&info_, &a, &d, &g);
        return static_cast<float>(a - d + g) * stbtt_ScaleForPixelHeight(&info_, px);
    }
    // Line widths after wrapping at spaces to `width`, step by step as the
    // window does it (every space counts; a wrap drops the one before the word).
    std::vector<float> lines(const std::string& s, float px, float width) const {
        std::vector<float> out(1, 0.f);
        size_t count = 0, wordStart = 0;  // glyphs on the line; where its last word starts (0: none)
        float lineStartWord = 0;
        for (unsigned char c : s) {
            if (c == '\n') {
                out.push_back(0.f);
                count = wordStart = 0;
                lineStartWord = 0;
                continue;
            }
            const float adv = advance(c, px);
            if (c == ' ') {
                wordStart = count + 1;
                lineStartWord = out.back() + adv;
            } else if (out.back() + adv > width + 0.5f && wordStart > 0 && width > px) {
                const float word = out.back() - lineStartWord;
                out.back() = lineStartWord - advance(' ', px);
                out.push_back(word);
                count -= wordStart;
                wordStart = 0;
                lineStartWord = 0;
            }
            ++count;
            out.back() += adv;
        }
        return out;
    }

private:
    std::vector<unsigned char> ttf_;
    stbtt_fontinfo info_{};
};

bool overlap(const Rect& a, const Rect& b) {
    const float ix = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float iy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return ix > 0.5f && iy > 0.5f;
}
bool inside(const Rect& r, float w, float h) {
    return r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= w + 0.5f && r.y + r.h <= h + 0.5f;
}
std::string str(const Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ", " +
           std::to_string(static_cast<int>(r.w)) + "x" + std::to_string(static_cast<int>(r.h)) + ")";
}

struct Drawn {
    std::string path, text;
    Rect box;  // buttons: their rectangle; texts: the block of lines as drawn
    const engine::GameObject* object;
};

bool isAncestor(const engine::GameObject* a, const engine::GameObject* b) {
    for (const engine::Transform* t = b->transform().parent(); t; t = t->parent())
        if (&t->gameObject() == a) return true;
    return false;
}

// Lays the ride's canvas out for one window and checks it; `what` names the case.
void checkLayout(engine::World& world, const Measure& font, float w, float h) {
    const ui::UiLayout layout = ui::layoutUi(world, w, h);
    std::vector<Drawn> buttons, texts;
    for (const ui::UiElement& e : layout.elements) {
        if (e.kind != ui::UiElement::Kind::Node || e.canvas->gameObject().name != "Canvas" || e.alpha < 0.05f)
            continue;
        if (auto* b = e.object->GetComponent<ui::Button>(); b && b->enabled())
            buttons.push_back({e.object->path(), "", e.rect, e.object});
        auto* t = e.object->GetComponent<ui::Text>();
        if (!t || !t->enabled()) continue;
        const std::string plain = t->plainText();
        if (plain.find_first_not_of(" \n") == std::string::npos) continue;
        const float px = static_cast<float>(t->fontSize) * e.scale;
        SCOPED_TRACE(e.object->path() + " \"" + plain + "\"");
        EXPECT_GE(px, kMinTextPixels) << "too small to read";
        const std::vector<float> lines = font.lines(plain, px, e.rect.w);
        const float widest = *std::max_element(lines.begin(), lines.end());
        const float block = font.lineHeight(px) * static_cast<float>(lines.size());
        EXPECT_LE(widest, e.rect.w + 1.f) << "a word runs out of its box " << str(e.rect);
        EXPECT_LE(block, e.rect.h + 1.f) << lines.size() << " lines do not fit the box " << str(e.rect);
        Rect box{e.rect.x + (e.rect.w - widest) * 0.5f, e.rect.y + (e.rect.h - block) * 0.5f, widest, block};
        if (t->alignment.find("left") != std::string::npos) box.x = e.rect.x;
        if (t->alignment.find("right") != std::string::npos) box.x = e.rect.x + e.rect.w - widest;
        EXPECT_TRUE(inside(box, w, h)) << "cut off by the window: " << str(box);
        texts.push_back({e.object->path(), plain, box, e.object});
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_TRUE(inside(buttons[i].box, w, h)) << buttons[i].path << " " << str(buttons[i].box);
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(overlap(buttons[i].box, buttons[j].box)) << buttons[i].path << " and " << buttons[j].path;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j) {
            // A title drawn twice (a plain layer under a coloured one) is one text.
            if (texts[i].text == texts[j].text) continue;
            EXPECT_FALSE(overlap(texts[i].box, texts[j].box))
                << "\"" << texts[i].text << "\" and \"" << texts[j].text << "\" run into each other";
        }
        for (const Drawn& b : buttons) {
            if (!isAncestor(b.object, texts[i].object)) {
                EXPECT_FALSE(overlap(texts[i].box, b.box)) << "\"" << texts[i].text << "\" runs into " << b.path;
            }
        }
    }
}

struct Window {
    float w, h;
};
const Window kWindows[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {800, 600}};

// How long each panel takes to settle after it is asked for.
float settleSeconds(const std::string& panel) {
    if (panel == "failure") return 8.f;   // the fall, the offer running out, the result's entrance
    if (panel == "complete") return 9.f;  // count-up, bonuses, diamonds, buttons
    if (panel == "revival") return 2.5f;
    return 1.f;
}

class RidePanelLayout : public ::testing::TestWithParam<std::string> {};

TEST_P(RidePanelLayout, FitsEveryWindowWithoutOverlaps) {
    const char* file = fontFile();
    if (!file) GTEST_SKIP() << "no DejaVu Sans to measure the texts with";
    Measure font;
    ASSERT_TRUE(font.load(file));
    const std::string panel = GetParam();
    ridetest::Ride r;
    if (panel == "error") {
        // The panel a ride shows when its course cannot load (driven for real
        // in RideBadDataTest); here only its layout matters.
        r.start();
        for (const char* p : {"Canvas/GamePlayPanel", "Canvas/TutorialPanel"}) r.h.find(p)->SetActive(false);
        r.h.find("Canvas/CourseErrorPanel")->SetActive(true);
    } else {
        RidePanelShow::prepare(r.h.prefs(), panel);
        ASSERT_TRUE(r.h.loadScene("GamePlay"));
        RidePanelShow show(r.h.world(), panel);
        for (int i = 0; i < 40; ++i) {
            show.beforeFrame();
            r.h.frames(1);
        }
        r.h.seconds(settleSeconds(panel));
    }
    const std::string expected = panel == "riding" || panel == "saved" || panel == "resumed" ? "GamePlayPanel"
                                 : panel == "tutorial"                                       ? "TutorialPanel"
                                 : panel == "pause"                                          ? "PausePanel"
                                 : panel == "revival"                                        ? "RevivalPanel"
                                 : panel == "fireworks"                                      ? "FireworksPanel"
                                 : panel == "error"                                          ? "CourseErrorPanel"
                                                                                             : "CompletePanel";
    ASSERT_TRUE(r.shown("Canvas/" + expected)) << panel;
    const std::string mustShow = panel == "complete" ? "Canvas/CompletePanel/Buttons/Next"
                                 : panel == "failure" ? "Canvas/CompletePanel/Buttons/Home"
                                 : panel == "saved"   ? "Canvas/SavePositionPopUp"
                                 : panel == "resumed" ? "Canvas/PositionIndicator"
                                                      : "Canvas/" + expected;
    ASSERT_TRUE(r.shown(mustShow)) << panel;
    for (bool pad : {false, true}) {
        r.h.world().input().setGamepadConnected(pad);
        r.h.frames(1);
        for (const Window& win : kWindows) {
            SCOPED_TRACE(std::to_string(static_cast<int>(win.w)) + "x" + std::to_string(static_cast<int>(win.h)) +
                         (pad ? " with a gamepad" : ""));
            checkLayout(r.h.world(), font, win.w, win.h);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, RidePanelLayout,
                         ::testing::Values("riding", "tutorial", "pause", "revival", "fireworks", "complete",
                                           "failure", "saved", "resumed", "error"),
                         [](const auto& info) { return info.param; });

}  // namespace
