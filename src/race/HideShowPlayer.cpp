/*
 * Collects the model's renderers once, then switches them together, either directly through IsShow
 * or over time through the blink routine.
 */
#include "race/HideShowPlayer.h"

#include "engine/GameObject.h"
#include "render/MeshRenderer.h"

namespace {

constexpr int kBlinks = 4;
constexpr float kLeadIn = 0.5f;

// With time = 0.2 the model first goes off at 0.7 s and comes on for good at 2.1 s.
engine::Routine blink(engine::Ref<HideShowPlayer> self, float time) {
    co_await engine::WaitForSeconds{time + kLeadIn};
    for (int i = 0; i < kBlinks; ++i) {
        // The component may have gone during the wait, so self is tested after each one.
        if (!self) co_return;
        self->IsShow(false);
        co_await engine::WaitForSeconds{time};
        if (!self) co_return;
        self->IsShow(true);
        if (i + 1 < kBlinks) co_await engine::WaitForSeconds{time};
    }
}

}  // namespace

void HideShowPlayer::Start() {
    Parts.clear();
    for (render::MeshRenderer* r : gameObject().GetComponentsInChildren<render::MeshRenderer>(true))
        Parts.emplace_back(r);
}

void HideShowPlayer::IsShow(bool value) {
    for (auto& part : Parts)
        if (render::MeshRenderer* r = part.get()) r->setEnabled(value);
}

engine::Routine HideShowPlayer::ShowHidePlayer(float time) {
    return blink(engine::Ref<HideShowPlayer>(this), time);
}
