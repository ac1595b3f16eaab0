/*
 * Fades an overlay image by rewriting its alpha once per Update. FadeIn and FadeOut only set the
 * start alpha and the flags; Update then steps from the alpha stored in the image itself until it
 * has passed the end value.
 */
#include "foundation/fadeInOut.h"

engine::Ref<fadeInOut> fadeInOut::instance;

void fadeInOut::Awake() { instance = this; }

void fadeInOut::write(float alpha) {
    engine::Color c = FadeImage->color;
    c.a = alpha;
    fadeColor = c;
    FadeImage->color = c;
}

void fadeInOut::FadeIn() {
    if (!FadeImage) return;
    FadeImage->setEnabled(true);
    write(1.f);
    fadein = true;
    fadeout = false;
}

void fadeInOut::FadeOut() {
    if (!FadeImage) return;
    FadeImage->setEnabled(true);
    write(0.f);
    fadein = false;
    fadeout = true;
}

void fadeInOut::Update() {
    if (!FadeImage) return;
    if (fadein) {
        const float a = FadeImage->color.a;
        if (a < 0.f) {
            fadein = false;
            fadeout = false;
            FadeImage->setEnabled(false);
            return;
        }
        write(a - 0.05f);
    } else if (fadeout) {
        const float a = FadeImage->color.a;
        // Alpha ends just above 1 and the image stays enabled, unlike after a fade in.
        if (a <= 1.f) {
            write(a + 0.05f);
        } else {
            fadein = false;
            fadeout = false;
        }
    }
}
