/*
 * Passes one registry in turn to the register functions of the UI, rendering, audio, physics,
 * animation and ad modules.
 */
#include "PlatformTypes.h"

#include "anim/AnimTypes.h"
#include "audio/AudioTypes.h"
#include "physics/PhysicsTypes.h"
#include "render/RenderTypes.h"
#include "sdk/AdTypes.h"
#include "ui/UiTypes.h"

namespace engine {

void registerPlatformTypes(Registry& reg) {
    ui::registerUiTypes(reg);
    render::registerRenderTypes(reg);
    audio::registerAudioTypes(reg);
    physics::registerKitTypes(reg);
    anim::registerAnimTypes(reg);
    sdk::registerAdTypes(reg);
}

}  // namespace engine
