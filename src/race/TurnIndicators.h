#pragma once
// The on-screen turn sign: each show operation puts one of seven pictures on
// the sign, shows it and hides it again 2 s later. A second show does not
// cancel the first one's hide; deactivating the indicator's object does.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}

class TurnIndicators : public engine::Component {
public:
    static constexpr float kShowSeconds = 2.f;

    engine::Ref<engine::GameObject> turnGuider;  // carries the sign's ui::Image
    // The pictures (sprite asset paths).
    std::string left90;
    std::string right90;
    std::string left45;
    std::string right45;
    std::string zigzag;
    std::string uturnRight;
    std::string uturnLeft;

    static engine::Ref<TurnIndicators> instance;

    void Start() override;

    void showleft45() { show(left45); }
    void showleft90() { show(left90); }
    void showleftUturn() { show(uturnLeft); }
    void showRight45() { show(right45); }
    void showRight90() { show(right90); }
    void showRightUturn() { show(uturnRight); }
    void showzigzag() { show(zigzag); }

    // Waits kShowSeconds of game time, then hides the sign.
    engine::Routine justForDelay();

private:
    void show(const std::string& picture);
};
