/*
 * Registers the rendering components with an engine registry under text names. For each class, add
 * gives the type's name, field ties a name to a data member through a member pointer, and op does
 * the same for a member function, so whoever holds the registry can reach them by name. Nothing is
 * created or drawn here; the work is one function that fills the registry it is given. The names
 * are plain strings apart from the C++ identifiers, so renaming a member leaves its registered
 * name as it was until the string is changed too.
 */
#include "render/RenderTypes.h"

#include "engine/Registry.h"
#include "render/Camera.h"
#include "render/FollowCamera.h"
#include "render/InterpolatedPose.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "render/PostProcessing.h"
#include "render/SkyboxSetter.h"

namespace render {

// The registry is borrowed and filled in place. A member left out of these chains is not known to
// it by name through this function.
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
    // Besides its fields this type registers a function, so snap can be called by name as well as
    // from C++.
    reg.add<FollowCamera>("FollowCamera")
        .field("target", &FollowCamera::target)
        .field("offset", &FollowCamera::offset)
        .field("lookOffset", &FollowCamera::lookOffset)
        .field("positionDamping", &FollowCamera::positionDamping)
        .field("rotationDamping", &FollowCamera::rotationDamping)
        .field("baseFieldOfView", &FollowCamera::baseFieldOfView)
        .field("topFieldOfView", &FollowCamera::topFieldOfView)
        .field("topFovSpeed", &FollowCamera::topFovSpeed)
        .field("fovDamping", &FollowCamera::fovDamping)
        .field("clipRadius", &FollowCamera::clipRadius)
        .field("clipRecovery", &FollowCamera::clipRecovery)
        .op("snap", &FollowCamera::snap);
    // The member pointer carries the field's type, so changing a member's type needs no edit here.
    reg.add<InterpolatedPose>("InterpolatedPose").field("snapDistance", &InterpolatedPose::snapDistance);
    using P = ParticleSystem;
    // The operation is registered as "Clear" with a capital, unlike "snap" above.
    reg.add<P>("ParticleSystem")
        .field("emitting", &P::emitting)
        .field("rate", &P::rate)
        .field("direction", &P::direction)
        .field("spread", &P::spread)
        .field("speed", &P::speed)
        .field("lifetime", &P::lifetime)
        .field("emitRadius", &P::emitRadius)
        .field("inheritVelocity", &P::inheritVelocity)
        .field("startSize", &P::startSize)
        .field("endSize", &P::endSize)
        .field("startColor", &P::startColor)
        .field("endColor", &P::endColor)
        .field("fadeIn", &P::fadeIn)
        .field("gravity", &P::gravity)
        .field("drag", &P::drag)
        .field("stretch", &P::stretch)
        .field("blend", &P::blend)
        .field("maxParticles", &P::maxParticles)
        .field("seed", &P::seed)
        .op("Clear", &P::Clear);
}

}  // namespace render
