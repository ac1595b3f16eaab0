#pragma once
// The glow behind the throttle pedal: the pedal's press brightens it, the
// release fades it out and hides it. Fixed steps of 0.05 alpha per frame, so
// the fade runs faster at higher frame rates.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/Image.h"

class accelGlow : public engine::Component {
public:
    static engine::Ref<accelGlow> instance;
    static constexpr float kStep = 0.05f;  // alpha per frame

    engine::Ref<ui::Image> accelGlowImg;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Bound to the pedal's press and release.
    void glowOn();
    void glowOff();

    bool fadingIn() const { return fadein; }
    bool fadingOut() const { return fadeout; }
    engine::Color lastColor() const { return fadeColor; }

private:
    // fadein: the glow is going away; fadeout: it is coming up.
    bool fadein = false;
    bool fadeout = false;
    engine::Color fadeColor;  // the colour last written
    void write(float alpha);
};
