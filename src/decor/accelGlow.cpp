/*
 * Fades an image's alpha up or down a step per frame. The press and release handlers each set one
 * flag and clear the other, and Update() acts on them until the alpha has passed its end.
 */
#include "decor/accelGlow.h"

engine::Ref<accelGlow> accelGlow::instance;

void accelGlow::Awake() { instance = this; }

void accelGlow::OnDestroy() {
    // The check lets an older glow be destroyed after a newer one's Awake without clearing the
    // newer one's entry.
    if (instance.get() == this) instance = nullptr;
}

void accelGlow::glowOn() {
    // A finished fade-out leaves the image disabled, so it must be enabled before it can brighten.
    if (ui::Image* img = accelGlowImg.get()) img->setEnabled(true);
    fadein = false;
    fadeout = true;
}

void accelGlow::glowOff() {
    fadein = true;
    fadeout = false;
}

void accelGlow::write(float alpha) {
    // The caller must have checked that the image exists, as Update() does.
    ui::Image* img = accelGlowImg.get();
    fadeColor = img->color;
    fadeColor.a = alpha;
    img->color = fadeColor;
}

void accelGlow::Update() {
    ui::Image* img = accelGlowImg.get();
    if (!img) return;
    const float a = img->color.a;
    if (fadein) {
        // Tested before stepping, so the last alpha written may lie up to one step below 0.
        if (a < 0.f) {
            fadein = fadeout = false;
            img->setEnabled(false);
        } else {
            write(a - kStep);
        }
    } else if (fadeout) {
        if (a <= 1.f) write(a + kStep);
        else fadein = fadeout = false;
    }
}
