#pragma once
// The race clock's read-out on the HUD: Begin() makes a TimeCounter that
// counts whole seconds up from 0 (for at most `limit` seconds, in scaled game
// time unless `realTime`) and every frame its count, as minutes and seconds,
// goes into `text`; Halt() stops it there (the text keeps the halted count).
// A second Begin() starts again from 0.
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

class TimeCounter;
namespace ui {
class Text;
}

class RaceClock : public engine::Component {
public:
    engine::Ref<ui::Text> text;
    float limit = 5999.f;  // 99 minutes 59 seconds
    bool realTime = false;

    void Begin();
    void Halt();
    void Update() override;
    void OnDestroy() override;

    bool running() const;
    // Whole seconds counted so far (0 before Begin).
    int count() const;
    const TimeCounter* counter() const { return counter_.get(); }

private:
    std::shared_ptr<TimeCounter> counter_;
    bool halted_ = false;
};
