#pragma once
// Calls its bindings at set times after it starts: `calls[i]` once
// `times[i]` seconds of scaled game time have passed (times in rising order;
// a call without a time is never made). A track scene's start sequence: the
// start cameras one after another, then the rider's own camera.
#include <cstddef>
#include <vector>

#include "engine/Binding.h"
#include "engine/Component.h"

class RaceTimeline : public engine::Component {
public:
    std::vector<float> times;
    engine::BindingList calls;

    void Start() override;
    void Update() override;
    // Calls made so far.
    size_t made() const { return next_; }

private:
    void due();
    double startedAt_ = 0;
    size_t next_ = 0;
};
