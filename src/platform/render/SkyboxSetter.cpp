/*
 * Assigns the sky once, in Awake, so a later change to the component's field does not reach the
 * settings.
 */
#include "render/SkyboxSetter.h"

#include "render/RenderSettings.h"

namespace render {

void SkyboxSetter::Awake() { RenderSettings::get().skybox = skybox; }

}  // namespace render
