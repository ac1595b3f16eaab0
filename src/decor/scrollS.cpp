/*
 * Start arms the easing flag, and FixedUpdate clears it below the threshold.
 */
#include "decor/scrollS.h"

#include "engine/Mathf.h"
#include "engine/Time.h"

void scrollS::Start() {
    if (ui::Scrollbar* bar = myScrollBar.get()) bar->setValue(startValue);
    once = true;
}

void scrollS::FixedUpdate() {
    ui::Scrollbar* bar = myScrollBar.get();
    if (!once || !bar) return;
    // Takes off a share of what remains, so the motion slows near 0.
    bar->setValue(engine::mathf::Lerp(bar->value, 0.f, 2.f * engine::GameTime::deltaTime()));
    if (bar->value < stopValue) once = false;
}
