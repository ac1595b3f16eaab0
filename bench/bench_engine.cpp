// Runtime overhead: per-component frame cost, routine resumption, scene loading.
#include <benchmark/benchmark.h>

#include <fstream>

#include "PlatformTypes.h"
#include "course/CourseBuilder.h"
#include "engine/Assets.h"
#include "engine/World.h"
#include "testing/Harness.h"

namespace {

struct Empty : engine::Component {
    void Update() override {}
};

struct Waiting : engine::Component {
    engine::Routine loop() {
        for (;;) co_await engine::NextFrame{};
    }
};

// World::step with N active components whose Update does nothing. The
// reported figure is per component per frame.
void BM_FrameOverheadPerComponent(benchmark::State& state) {
    engine::testing::Harness h;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) h.world().CreateGameObject("o")->AddComponent<Empty>();
    h.frames(2);  // starts done
    for (auto _ : state) h.world().step(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOverheadPerComponent)->Arg(10000);

// One frame that resumes N routines waiting for the next frame.
void BM_ResumeWaitingRoutines(benchmark::State& state) {
    engine::testing::Harness h;
    const int n = static_cast<int>(state.range(0));
    auto* host = h.world().CreateGameObject("host")->AddComponent<Waiting>();
    for (int i = 0; i < n; ++i) host->StartCoroutine(host->loop());
    h.frames(1);
    for (auto _ : state) h.world().step(1.f / 60.f);
    state.counters["ns_per_routine"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResumeWaitingRoutines)->Arg(10000);

// Loading a scene file of N objects, each a UI element with a rectangle, an
// image and a text, nested ten to a parent.
constexpr int kColdCopies = 30;

void BM_LoadSceneFile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto assets = engine::testing::makeTempDir("stuntbike-bench-assets");
    std::filesystem::create_directories(assets / "scenes");
    {
        // Copies under other names, so a cold load reads a file never parsed before.
        nlohmann::json names = nlohmann::json::array({"Big"});
        for (int i = 0; i < kColdCopies; ++i) names.push_back("Big" + std::to_string(i));
        std::ofstream(assets / "scenes" / "build.json") << nlohmann::json{{"scenes", names}}.dump();
        nlohmann::json objs = nlohmann::json::array();
        for (int p = 0; p < n / 10; ++p) {
            nlohmann::json parent = {{"name", "P" + std::to_string(p)}};
            nlohmann::json kids = nlohmann::json::array();
            for (int k = 0; k < 9; ++k)
                kids.push_back({{"name", "K" + std::to_string(k)},
                                {"position", {k, 0, 0}},
                                {"components",
                                 {{{"type", "RectTransform"},
                                   {"fields", {{"anchoredPosition", {10, 20}}, {"sizeDelta", {100, 30}}}}},
                                  {{"type", "Image"}, {"fields", {{"color", {1, 0.5, 0.25, 1}}}}},
                                  {{"type", "Text"}, {"fields", {{"text", "label"}, {"fontSize", 20}}}}}}});
            parent["children"] = kids;
            objs.push_back(parent);
        }
        const std::string text = nlohmann::json{{"objects", objs}}.dump(1);
        std::ofstream(assets / "scenes" / "Big.json") << text;
        for (int i = 0; i < kColdCopies; ++i)
            std::ofstream(assets / "scenes" / ("Big" + std::to_string(i) + ".json")) << text;
    }
    engine::testing::Harness::Options o;
    o.assetsDir = assets;
    engine::testing::Harness h(o);
    const bool cold = state.range(1) != 0;
    if (!h.loadScene("Big")) state.SkipWithError("load failed");
    int next = 0;
    for (auto _ : state) {
        // Cold: a file never read before; warm: the parsed copy is kept.
        const std::string name = cold ? "Big" + std::to_string(next++ % kColdCopies) : "Big";
        if (!h.loadScene(name)) state.SkipWithError("load failed");
    }
    state.counters["objects"] = static_cast<double>(h.world().objectCount());
    std::filesystem::remove_all(assets);
}
// Args: objects, cold (1: file read and parsed each time; 0: parsed copy kept).
// Each iteration also removes the previous copy of the scene, as a reload does.
BENCHMARK(BM_LoadSceneFile)->Args({2000, 1})->Iterations(kColdCopies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSceneFile)->Args({2000, 0})->Unit(benchmark::kMillisecond);

// Building one career course from its file (already read and kept by the
// asset cache): its pieces, colliders, arrow strips and theme dressing, then
// removing it again. Arg: the course number from 0 (those whose pieces carry
// no game components, as this bench registers only the engine's). The budget for a course
// load is 50 ms.
void BM_BuildCareerCourse(benchmark::State& state) {
    engine::testing::Harness h;
    const std::string file = "courses/course" + std::to_string(state.range(0) + 1) + ".json";
    for (auto _ : state) {
        std::string err;
        engine::GameObject* root = course::BuildCourse(h.world(), file, nullptr, err);
        if (!root) {
            state.SkipWithError(err.c_str());
            break;
        }
        h.world().DestroyImmediate(root);
    }
}
BENCHMARK(BM_BuildCareerCourse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
