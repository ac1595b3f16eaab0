#pragma once
// Full-screen overlay that fades away (FadeIn) or in (FadeOut) in fixed
// steps of 0.05 alpha per frame, whatever the frame time.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/Image.h"

class fadeInOut : public engine::Component {
public:
    static engine::Ref<fadeInOut> instance;

    engine::Ref<ui::Image> FadeImage;
    bool fadein = false;
    bool fadeout = false;
    engine::Color fadeColor;

    void Awake() override;
    void Update() override;

    void FadeIn();
    void FadeOut();

private:
    void write(float alpha);
};
