#pragma once
// A component that records its callbacks, for lifecycle tests.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Registry.h"
#include "engine/World.h"
#include "testing/Harness.h"

namespace testsupport {

inline std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

class Probe : public engine::Component {
public:
    std::string label = "probe";
    int hits = 0;
    std::function<void(Probe&)> onAwake, onStart, onUpdate, onFixed;

    // Probes added from code take their object's name until a label is set.
    void note(const std::string& what) {
        events().push_back((label == "probe" ? gameObject().name : label) + "." + what);
    }
    void Awake() override {
        note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { note("OnEnable"); }
    void Start() override {
        note("Start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override {
        note("FixedUpdate");
        if (onFixed) onFixed(*this);
    }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void Hit() { ++hits; note("Hit"); }
    void HitWith(int n) { hits += n; note("HitWith" + std::to_string(n)); }
};

// A quiet component for counting frame updates without logging.
class Counter : public engine::Component {
public:
    int updates = 0;
    int fixedSteps = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedSteps; }
};

inline void registerTestTypes(engine::Registry& reg) {
    reg.add<Probe>("Probe")
        .field("label", &Probe::label)
        .field("hits", &Probe::hits)
        .op("Hit", &Probe::Hit)
        .op("HitWith", &Probe::HitWith);
    reg.add<Counter>("Counter");
}

// A harness on the test assets with the test components registered.
inline engine::testing::Harness::Options testOptions() {
    engine::testing::Harness::Options o;
    o.assetsDir = TEST_ASSETS_DIR;
    o.registerTypes = registerTestTypes;
    return o;
}

// Keeps only the events that match one of the callbacks listed.
inline std::vector<std::string> only(const std::vector<std::string>& ev,
                                     std::initializer_list<const char*> kinds) {
    std::vector<std::string> out;
    for (auto& e : ev)
        for (const char* k : kinds)
            if (e.size() > std::strlen(k) && e.compare(e.size() - std::strlen(k), std::string::npos, k) == 0 &&
                e[e.size() - std::strlen(k) - 1] == '.')
                out.push_back(e);
    return out;
}

}  // namespace testsupport
