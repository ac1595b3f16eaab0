/*
 * Keeps a running frame rate and writes it each frame to the label found in Awake.
 */
#include "decor/FPS.h"

#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"

void FPS::Awake() { textField = gameObject().GetComponent<ui::Text>(); }

void FPS::LateUpdate() {
    const float dt = engine::GameTime::deltaTime();
    // The weight grows with the frame's length: 0.02 s gives 0.02 / 0.52, about 0.04, so 60 moves
    // towards 50 only as far as 59.6.
    if (dt > 0.f) fps = engine::mathf::Lerp(fps, 1.f / dt, dt / (dt + 0.5f));
    if (ui::Text* t = textField.get())
        t->text = fmt::format("Direct  / {}fps", static_cast<int>(engine::mathf::RoundHalfEven(fps)));
}
