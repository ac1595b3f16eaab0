#pragma once
// The clock of one World. Frame deltas are capped at 1/3 s and scaled by the
// time scale; physics steps are a fixed 0.02 s of scaled time.
#include <cstdint>

namespace engine {

struct Time {
    static constexpr float kFixedDelta = 0.02f;
    static constexpr float kMaxDelta = 1.f / 3.f;

    float deltaTime = 0;          // scaled, capped (the fixed delta inside a physics step)
    float unscaledDeltaTime = 0;  // real frame time
    float timeScale = 1;
    double time = 0;          // scaled game time since start
    double unscaledTime = 0;  // real time since start (headless: advances with the fixed frame delta)
    double timeSinceLevelLoad = 0;
    double fixedTime = 0;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

// Read access to the running World's clock, for game code.
struct GameTime {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return Time::kFixedDelta; }
    static float timeScale();
    static void setTimeScale(float s);
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup() { return unscaledTime(); }
    static float timeSinceLevelLoad();
    static uint64_t frameCount();
};

}  // namespace engine
