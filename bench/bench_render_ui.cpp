// The CPU side of drawing the panels each frame: laying out every canvas,
// hit-testing a pointer, and splitting rich text into runs. (The GL side is
// measured by running the game: its exit log has the median frame time.)
#include <benchmark/benchmark.h>

#include "PlatformTypes.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "testing/Harness.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/RichText.h"
#include "ui/Text.h"
#include "ui/UiLayout.h"

namespace {

// A panel-heavy screen: `panels` panels of a button, an icon and a label.
void buildScreen(engine::World& w, int panels) {
    auto* canvas = w.CreateGameObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    for (int i = 0; i < panels; ++i) {
        auto* p = w.CreateGameObject("Panel" + std::to_string(i), &canvas->transform());
        auto* rt = p->AddComponent<ui::RectTransform>();
        rt->anchorMin = rt->anchorMax = {static_cast<float>(i % 8) / 8.f, static_cast<float>(i / 8) / 8.f};
        rt->sizeDelta = {140, 70};
        p->AddComponent<ui::Image>();
        p->AddComponent<ui::Button>();
        auto* icon = w.CreateGameObject("Icon", &p->transform());
        icon->AddComponent<ui::RectTransform>()->sizeDelta = {40, 40};
        icon->AddComponent<ui::Image>();
        auto* label = w.CreateGameObject("Label", &p->transform());
        label->AddComponent<ui::RectTransform>();
        label->AddComponent<ui::Text>()->text = "Panel";
    }
}

void BM_LayoutUi(benchmark::State& state) {
    engine::testing::Harness h;
    buildScreen(h.world(), static_cast<int>(state.range(0)));
    h.frames(1);
    for (auto _ : state) {
        auto l = ui::layoutUi(h.world(), 1280, 720);
        benchmark::DoNotOptimize(l.elements.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_LayoutUi)->Arg(16)->Arg(64);

void BM_HitTest(benchmark::State& state) {
    engine::testing::Harness h;
    buildScreen(h.world(), 64);
    h.frames(1);
    const auto l = ui::layoutUi(h.world(), 1280, 720);
    float x = 0;
    for (auto _ : state) {
        x = x > 1280 ? 0 : x + 7.f;
        benchmark::DoNotOptimize(ui::buttonAt(l, x, 360.f));
    }
}
BENCHMARK(BM_HitTest);

void BM_ParseRichText(benchmark::State& state) {
    const std::string s = "Time <color=#ffcc00>01:23.45</color>  Bonus <color=#00ff00>+1,250</color> <b>x2</b>";
    for (auto _ : state) benchmark::DoNotOptimize(ui::parseRichText(s, {1, 1, 1, 1}, 30, true));
}
BENCHMARK(BM_ParseRichText);

}  // namespace
