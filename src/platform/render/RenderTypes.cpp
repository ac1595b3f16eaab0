#include "render/RenderTypes.h"

#include "engine/Registry.h"
#include "render/Camera.h"
#include "render/FollowCamera.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/PostProcessing.h"
#include "render/SkyboxSetter.h"

namespace render {

void registerRenderTypes(engine::Registry& reg) {
    reg.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::material)
        .field("castShadows", &MeshRenderer::castShadows);
    reg.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("depth", &Camera::depth)
        .field("rect", &Camera::rect)
        .field("clearColor", &Camera::clearColor)
        .field("clearDepthOnly", &Camera::clearDepthOnly);
    reg.add<Light>("Light")
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("shadows", &Light::shadows);
    reg.add<PostProcessing>("PostProcessing").field("vignette", &PostProcessing::vignette);
    reg.add<SkyboxSetter>("SkyboxSetter").field("skybox", &SkyboxSetter::skybox);
    reg.add<FollowCamera>("FollowCamera")
        .field("target", &FollowCamera::target)
        .field("offset", &FollowCamera::offset)
        .field("lookOffset", &FollowCamera::lookOffset)
        .field("positionDamping", &FollowCamera::positionDamping)
        .field("rotationDamping", &FollowCamera::rotationDamping)
        .op("snap", &FollowCamera::snap);
}

}  // namespace render
