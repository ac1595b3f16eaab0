#include "desktop/SceneRenderer.h"

#include "desktop/ParticleRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <spdlog/spdlog.h>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "render/QualityLevels.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/InterpolatedPose.h"
#include "render/MeshRenderer.h"
#include "render/MeshWinding.h"
#include "render/RenderSettings.h"

namespace desktop {

using engine::Vec3;
using engine::Vec4;
using glm::mat4;

namespace {

// Depth only; copies bring their transform like in the scene's programs.
const char* kShadowVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=3) in mat4 aInstance;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * (aInstance * vec4(aPos, 1.0)); })";
const char* kShadowFs = R"(#version 330 core
void main() {})";


using Plane = FrustumPlane;
std::array<Plane, 6> frustumPlanes(const mat4& m) {
    std::array<Plane, 6> p;
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const Vec4 rows[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len = glm::length(Vec3(rows[i]));
        p[static_cast<size_t>(i)] = {Vec3(rows[i]) / len, rows[i].w / len};
    }
    return p;
}
bool sphereVisible(const std::array<Plane, 6>& planes, const Vec3& c, float r) {
    for (auto& p : planes)
        if (glm::dot(p.n, c) + p.d < -r) return false;
    return true;
}

Vec3 rgb(const engine::Color& c) { return Vec3(c.r, c.g, c.b); }

// Face culling for a mesh wound `winding` (+1 outwards, -1 inwards, 0 open);
// `current` is the state set last (2: not yet set).
void setCulling(int& current, int winding) {
    if (winding == current) return;
    current = winding;
    if (winding == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(winding > 0 ? GL_BACK : GL_FRONT);
    }
}

// Meshes drawn once read the per-copy transform (locations 3..6) as the
// identity: the attribute's current value. It is set again after each run of
// the copies' draws, which read it from arrays (GL leaves the current value
// of an attribute undefined after a draw that reads it from an array).
void identityCopyTransform() {
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttrib4f(3 + c, c == 0 ? 1.f : 0.f, c == 1 ? 1.f : 0.f, c == 2 ? 1.f : 0.f, c == 3 ? 1.f : 0.f);
}

}  // namespace

SceneRenderer::SceneRenderer(Textures& textures, bool vignette)
    : textures_(textures),
      scene_(vignette),
      instanced_(textures, scene_.all()),
      sky_(textures),
      particles_(std::make_unique<ParticleRenderer>()) {
    // The shadow map and the sky's programs come with the first frame that
    // needs them (each program the driver holds costs it about a megabyte).
    identityCopyTransform();
    glGenFramebuffers(1, &shadowFbo_);
}

void SceneRenderer::dropShadowMap() {
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    shadowTex_ = 0;
    shadowOk_ = false;
    if (shadow_.id) glDeleteProgram(shadow_.id);
    shadow_ = Program{};
}

void SceneRenderer::makeShadowMap(int size) {
    if (!shadow_.id) shadow_.id = buildProgram("shadow", kShadowVs, kShadowFs);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    shadowSize_ = size;
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float farDepth[4] = {1.f, 1.f, 1.f, 1.f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, farDepth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadowOk_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && shadow_.id;
    if (!shadowOk_) spdlog::warn("gl: the shadow map framebuffer ({0}x{0}) is incomplete; no shadows", size);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool SceneRenderer::makeSceneTarget(int w, int h) {
    if (sceneFbo_ && w == sceneW_ && h == sceneH_) return true;
    if (!sceneFbo_) {
        glGenFramebuffers(1, &sceneFbo_);
        glGenRenderbuffers(1, &sceneColor_);
        glGenRenderbuffers(1, &sceneDepth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        spdlog::warn("gl: the {}x{} scene framebuffer is incomplete; drawing at the window's size", w, h);
        sceneW_ = sceneH_ = 0;
        return false;
    }
    sceneW_ = w;
    sceneH_ = h;
    return true;
}

bool SceneRenderer::particlesOk() const { return particles_ && particles_->ok(); }

SceneRenderer::~SceneRenderer() {
    for (auto& [k, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    }
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTex_);
    if (sceneFbo_) {
        glDeleteFramebuffers(1, &sceneFbo_);
        glDeleteRenderbuffers(1, &sceneColor_);
        glDeleteRenderbuffers(1, &sceneDepth_);
    }
    if (shadow_.id) glDeleteProgram(shadow_.id);
}

const SceneRenderer::GpuMesh& SceneRenderer::gpuMesh(const std::shared_ptr<const render::Mesh>& m) {
    if (auto it = meshes_.find(m.get()); it != meshes_.end()) return it->second;
    GpuMesh g;
    g.mesh = m;
    std::vector<float> v;
    v.reserve(m->positions.size() * 8);
    Vec3 lo(1e30f), hi(-1e30f);
    for (size_t i = 0; i < m->positions.size(); ++i) {
        const Vec3 p = m->positions[i];
        const Vec3 n = i < m->normals.size() ? m->normals[i] : Vec3(0, 1, 0);
        const engine::Vec2 uv = i < m->uvs.size() ? m->uvs[i] : engine::Vec2(0);
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    if (m->positions.empty()) lo = hi = Vec3(0);
    g.winding = render::meshWinding(*m);
    g.center = (lo + hi) * 0.5f;
    g.radius = glm::length(hi - lo) * 0.5f;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
                 m->indices.data(), GL_STATIC_DRAW);
    meshVertexLayout();
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(m->indices.size());
    return meshes_[m.get()] = std::move(g);
}

void SceneRenderer::evictUnused() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.mesh.use_count() == 1) {  // nothing but this cache holds it
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}


SceneStats SceneRenderer::render(engine::World& world, int width, int height, float vignette) {
    const render::QualityLevel& q = render::qualityLevel(world.system<render::RenderSettings>().qualityLevel);
    textures_.setTrilinear(q.trilinear);
    scene_.use(q.vignette, q.shadows ? (q.shadowFilter ? 3 : 1) : 0);
    if (!q.shadows && shadowTex_) dropShadowMap();
    // Below full scale the scene goes into a smaller framebuffer that is
    // then stretched over the window; the UI is drawn after, at full size.
    const float scale = std::isfinite(q.renderScale) ? std::clamp(q.renderScale, 0.1f, 1.f) : 1.f;
    const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
    if ((sw == width && sh == height) || !makeSceneTarget(sw, sh)) {
        target_ = 0;
        return renderInto(world, width, height, vignette, q);
    }
    target_ = sceneFbo_;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    SceneStats stats = renderInto(world, sw, sh, vignette, q);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target_ = 0;
    glViewport(0, 0, width, height);
    // The camera's viewport as it lands on the window once stretched.
    const float kx = static_cast<float>(width) / static_cast<float>(sw), ky = static_cast<float>(height) / static_cast<float>(sh);
    stats.viewX = static_cast<int>(std::lround(static_cast<float>(stats.viewX) * kx));
    stats.viewY = static_cast<int>(std::lround(static_cast<float>(stats.viewY) * ky));
    stats.viewW = static_cast<int>(std::lround(static_cast<float>(stats.viewW) * kx));
    stats.viewH = static_cast<int>(std::lround(static_cast<float>(stats.viewH) * ky));
    return stats;
}

SceneStats SceneRenderer::renderInto(engine::World& world, int width, int height, float vignette,
                                     const render::QualityLevel& quality) {
    SceneStats stats;
    if (++frames_ % 300 == 0) {
        evictUnused();
        instanced_.evictUnused();
    }
    instanced_.collect(world);

    std::vector<render::Camera*> cams;
    for (auto* c : world.FindObjectsOfType<render::Camera>())
        if (c->isActiveAndEnabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](auto* a, auto* b) { return a->depth < b->depth; });

    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    // Black behind everything, unless the first camera clears the whole window anyway.
    const bool firstCoversAll = !cams.empty() && !cams.front()->clearDepthOnly &&
                                cams.front()->rect == Vec4(0.f, 0.f, 1.f, 1.f);
    if (!firstCoversAll) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (cams.empty()) return stats;

    // What gets drawn, with world matrices, once for every pass.
    struct Item {
        render::MeshRenderer* r;
        const GpuMesh* g;
        const GpuMesh* caster;  // what goes into the shadow map
        mat4 model;
        Vec3 center;
        float radius;
    };
    std::vector<Item> items;
    const render::DrawPoses drawPoses(world);
    std::vector<std::pair<engine::Ref<render::MeshRenderer>, bool>> wasVisible;
    // A round shape's plain copy (half the segments) is drawn where it is
    // small in the first camera's picture: below the level's bound on its
    // bounding radius in pixels. At 90 the plain curve strays from the true
    // one by about a pixel, at 40 by under half of one (the ride's bike
    // parts are 30 to 50, the garage's tyres about 66). The shadow map always
    // takes the plain copy: its texels are 9 cm.
    const render::Camera& lodCam = *cams.front();
    const Vec3 lodEye = lodCam.transform().position();
    const float pixelsAtOneMetre = static_cast<float>(height) * std::clamp(lodCam.rect.w, 0.f, 1.f) * 0.5f /
                                   std::tan(glm::radians(std::clamp(lodCam.fieldOfView, 1.f, 179.f)) * 0.5f);
    for (auto* r : world.FindObjectsOfType<render::MeshRenderer>()) {
        wasVisible.emplace_back(r, r->visible);
        r->visible = false;
        if (!r->isActiveAndEnabled() || !r->mesh.mesh || r->mesh.mesh->indices.empty()) continue;
        const mat4 model = drawPoses.offsetFor(r->gameObject()) * r->transform().localToWorldMatrix();
        const Vec3 s = r->transform().lossyScale();
        const float maxScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        const GpuMesh* g = &gpuMesh(r->mesh.mesh);
        const GpuMesh* caster = g;
        const Vec3 center(model * Vec4(g->center, 1.f));
        if (const auto plain = r->mesh.plainCopy(); plain && !plain->indices.empty()) {
            caster = &gpuMesh(plain);
            const float pixels = g->radius * maxScale * pixelsAtOneMetre / std::max(glm::length(center - lodEye), 0.01f);
            if (pixels < quality.plainBelowPixels) g = caster;
        }
        items.push_back({r, g, caster, model, center, g->radius * maxScale});
    }

    // The sun.
    render::Light* light = nullptr;
    for (auto* l : world.FindObjectsOfType<render::Light>())
        if (l->isActiveAndEnabled()) {
            light = l;
            break;
        }
    const Vec3 lightDir = light ? glm::normalize(light->transform().forward()) : glm::normalize(Vec3(-0.3f, -1.f, 0.4f));
    const Vec3 lightColor = light ? rgb(light->color) * light->intensity : Vec3(0.9f);
    const float ambient = light ? light->ambient : 0.45f;
    const auto& settings = world.system<render::RenderSettings>();
    const render::Material& sky = settings.skybox;
    const bool skySet = SkyRenderer::isSet(sky);
    const Vec3 skyTint = rgb(sky.color);
    if (skySet) sky_.prepare(sky, target_);
    const Vec3 vignetteArgs(std::clamp(vignette, 0.f, 1.f), 2.f / static_cast<float>(std::max(width, 1)),
                            2.f / static_cast<float>(std::max(height, 1)));

    // With pass timing on, each pass is finished before the clock is read.
    if (timePasses_) glFinish();
    auto passClock = std::chrono::steady_clock::now();
    auto lap = [&](double& into) {
        if (!timePasses_) return;
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        into += std::chrono::duration<double, std::milli>(now - passClock).count();
        passClock = now;
    };

    // Shadow map around what the first camera looks at.
    const int mapSize = std::clamp(quality.shadowMapSize, 64, 4096);
    if (light && light->shadows && quality.shadows && (!shadowTex_ || mapSize != shadowSize_)) makeShadowMap(mapSize);
    const bool shadows = light && light->shadows && quality.shadows && shadowOk_;
    const bool filtered = shadows && quality.shadowFilter;
    mat4 lightVP(1.f);
    Frustum shadowBox{};
    if (shadows) {
        const render::Camera& main = *cams.front();
        const float extent = 34.f;  // half the side of the square that gets shadows, metres
        const Vec3 focus = main.transform().position() + main.transform().forward() * (extent * 0.6f);
        const Vec3 up = std::fabs(lightDir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        mat4 view = glm::lookAt(focus - lightDir * 150.f, focus, up);
        // Snap the centre to whole texels so edges do not crawl as the camera moves.
        const float texel = 2.f * extent / static_cast<float>(shadowSize_);
        Vec4 o = view * Vec4(0, 0, 0, 1);
        view = glm::translate(mat4(1.f), Vec3(std::round(o.x / texel) * texel - o.x,
                                              std::round(o.y / texel) * texel - o.y, 0.f)) * view;
        lightVP = glm::ortho(-extent, extent, -extent, extent, 1.f, 400.f) * view;
        const auto planes = frustumPlanes(lightVP);
        shadowBox = planes;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowSize_, shadowSize_);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.f);
        glUseProgram(shadow_.id);
        // Closed meshes cast from the faces turned to the light only: the
        // nearest depth is the same, with half the pixels to fill.
        int castCull = 2;
        for (auto& it : items) {
            if (!it.r->castShadows || it.r->material.unlit || !sphereVisible(planes, it.center, it.radius)) continue;
            setCulling(castCull, it.caster->winding);
            shadow_.set("uMvp", lightVP * it.model);
            glBindVertexArray(it.caster->vao);
            glDrawElements(GL_TRIANGLES, it.caster->count, GL_UNSIGNED_INT, nullptr);
            ++stats.shadowCasters;
            stats.shadowTriangles += it.caster->count / 3;
        }
        stats.shadowCasters += instanced_.drawShadows(lightVP, planes, shadow_);
        identityCopyTransform();
        stats.shadowTriangles += instanced_.lastTriangles();
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        // Waiting here until the shadow map is drawn costs less than starting
        // the camera pass while it is still being drawn: 0.3-0.65 ms a frame
        // less at HIGH and MEDIUM on llvmpipe (frames alternated in one run).
        // Most likely because llvmpipe hands its pending work over each time
        // a texture still being drawn into is bound for sampling, which
        // would cut the camera pass into many small hand-overs.
        glFinish();
        lap(stats.shadowMs);
    }

    for (render::Camera* cam : cams) {
        const Vec4 r = cam->rect;
        const int vx = static_cast<int>(std::lround(std::clamp(r.x, 0.f, 1.f) * static_cast<float>(width)));
        const int vy = static_cast<int>(std::lround(std::clamp(r.y, 0.f, 1.f) * static_cast<float>(height)));
        const int vw = static_cast<int>(std::lround(std::clamp(r.x + r.z, 0.f, 1.f) * static_cast<float>(width))) - vx;
        const int vh = static_cast<int>(std::lround(std::clamp(r.y + r.w, 0.f, 1.f) * static_cast<float>(height))) - vy;
        if (vw <= 0 || vh <= 0) continue;
        ++stats.cameras;
        glViewport(vx, vy, vw, vh);
        // A camera over the whole window clears without a scissor (the
        // driver's fast clear); a smaller one clears only its rectangle.
        const bool fullWindow = vx == 0 && vy == 0 && vw == width && vh == height;
        if (fullWindow) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            glScissor(vx, vy, vw, vh);
            glEnable(GL_SCISSOR_TEST);
        }

        // The level's draw distance shortens the camera's far plane, and the
        // fog closes before it.
        const float nearClip = std::max(cam->nearClip, 0.001f);
        const float drawDistance = quality.drawDistance > 0.f ? quality.drawDistance : cam->farClip;
        const float farClip = std::max(std::min(cam->farClip, drawDistance), nearClip + 0.01f);
        const mat4 proj = glm::perspective(glm::radians(std::clamp(cam->fieldOfView, 1.f, 179.f)),
                                           static_cast<float>(vw) / static_cast<float>(vh), nearClip, farClip);
        const Vec3 eye = cam->transform().position();
        const mat4 view = glm::lookAt(eye, eye + cam->transform().forward(), cam->transform().up());
        const mat4 viewProj = proj * view;
        if (vw * vh > stats.viewW * stats.viewH) {
            stats.viewProj = viewProj;
            stats.eye = eye;
            stats.viewX = vx;
            stats.viewY = vy;
            stats.viewW = vw;
            stats.viewH = vh;
        }

        const Vec3 horizon = skySet ? glm::mix(skyTint, Vec3(1.f), 0.55f) : rgb(cam->clearColor);
        // The sky pass paints every pixel the geometry leaves, so with a sky
        // (or the vignette's clear-colour pass) only the depth is cleared.
        const bool skyPass = !cam->clearDepthOnly && (skySet || vignetteArgs.x > 0.f);
        if (cam->clearDepthOnly || skyPass) {
            glClear(GL_DEPTH_BUFFER_BIT);
        } else {
            glClearColor(cam->clearColor.r, cam->clearColor.g, cam->clearColor.b, 1.f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The shader turns a back face's normal towards the viewer, so meshes
        // wound either way are lit from the side that is seen; closed meshes
        // skip their hidden side.
        int cullMode = 2;  // unknown: set on first draw
        auto frameUniforms = [&](const Program& p) {
            glUseProgram(p.id);
            p.set("uViewProj", viewProj);
            p.set("uLightViewProj", lightVP);
            p.set("uLightDir", lightDir);
            p.set("uLightColor", lightColor);
            p.set("uSkyAmbient", rgb(settings.ambientSky) * ambient);
            p.set("uGroundAmbient", rgb(settings.ambientGround) * ambient);
            p.set("uCameraPos", eye);
            p.set("uFogColor", settings.fogColor.a > 0.f ? rgb(settings.fogColor) : horizon);
            p.set("uFogDensity", 1.f / std::max(settings.fogDistance > 0.f ? settings.fogDistance : cam->farClip * 0.8f, 10.f));
            p.set("uFogEnd", farClip);
            p.set("uShadowTexel", 1.f / static_cast<float>(shadowSize_));
            p.seti("uTex", 0);
            p.seti("uShadow", 1);
            p.set("uVignette", vignetteArgs);
        };
        for (const Program& p : scene_.all())
            if (p.id) frameUniforms(p);
        const Program* current = nullptr;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);

        const auto planes = frustumPlanes(viewProj);
        // Opaque first, near to far (hidden pixels are then skipped before
        // shading), then see-through ones back to front.
        // Big pieces around the camera (the ground) go after the smaller
        // ones lying on them, so their hidden pixels are not shaded twice.
        std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
            const float da = std::max(glm::length(a.center - eye) - a.radius, 0.f);
            const float db = std::max(glm::length(b.center - eye) - b.radius, 0.f);
            return da != db ? da < db : a.radius < b.radius;
        });
        std::vector<const Item*> blended;
        auto draw = [&](const Item& it) {
            const render::Material& m = it.r->material;
            const bool textured = !m.mainTexture.empty();
            // A material may opt out of receiving shadows ("_ReceiveShadows" 0):
            // vast surfaces far below the sun's shadow box save the look-ups.
            // Outside the sun's shadow box every look-up would answer "lit"
            // (the map's border): those pieces skip them.
            const bool receives = shadows && (!m.floats.count("_ReceiveShadows") || m.GetFloat("_ReceiveShadows") != 0.f) &&
                                  sphereVisible(shadowBox, it.center, it.radius);
            const Program& prog =
                scene_[(m.unlit ? 2 : !receives ? 0 : filtered ? 3 : 1) * 2 + (textured ? 1 : 0)];
            if (&prog != current) {
                glUseProgram(prog.id);
                current = &prog;
            }
            prog.set("uModel", it.model);
            prog.set("uNormalMat", glm::transpose(glm::inverse(glm::mat3(it.model))));
            prog.set("uColor", Vec4(m.color.r, m.color.g, m.color.b, m.color.a));
            prog.set("uTexScale", m.mainTextureScale);
            prog.set("uTexOffset", m.mainTextureOffset);
            prog.set("uEmission", std::clamp(m.GetFloat("_Emission"), 0.f, 1.f));
            setCulling(cullMode, it.g->winding);
            if (textured) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, textures_.get(m.mainTexture).id);
            }
            glBindVertexArray(it.g->vao);
            glDrawElements(GL_TRIANGLES, it.g->count, GL_UNSIGNED_INT, nullptr);
            it.r->visible = true;
            ++stats.drawn;
            stats.triangles += it.g->count / 3;
        };
        // Vast surfaces (a theme's ground) go after the scenery standing on them.
        constexpr float kVast = 400.f;
        for (auto& it : items) {
            if (!sphereVisible(planes, it.center, it.radius)) {
                ++stats.culled;
                continue;
            }
            if (it.r->material.color.a < 0.999f)
                blended.push_back(&it);
            else if (it.radius < kVast || instanced_.empty())
                draw(it);
        }
        // llvmpipe turns draws into triangles on this thread and shades them
        // on its own threads only once they are handed over. Handing over the
        // pieces drawn so far (the bike and what lies near it) lets its
        // threads shade them while this one works through the scenery:
        // about 2 ms of a HIGH frame here. One hand-over is the best of those
        // tried; more made the frame slower.
        glFlush();
        if (!instanced_.empty()) {
            stats.drawn += instanced_.draw(planes, filtered ? 3 : shadows ? 1 : 0, stats.culled, eye,
                                          shadows ? &shadowBox : nullptr, quality.detailScale);
            identityCopyTransform();
            stats.triangles += instanced_.lastTriangles();
            current = nullptr;
            cullMode = 2;
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowTex_);
            for (auto& it : items)
                if (it.radius >= kVast && it.r->material.color.a >= 0.999f && sphereVisible(planes, it.center, it.radius))
                    draw(it);
        }
        lap(stats.opaqueMs);
        // The sky goes where nothing was drawn (depth still at the far plane);
        // without a sky material the camera's clear colour does, so that the
        // vignette reaches it too.
        if (skyPass) {
            setCulling(cullMode, 0);
            sky_.draw(proj, view, sky, !skySet, skySet ? skyTint : rgb(cam->clearColor), lightDir, vignetteArgs,
                      scene_.vignette());
            current = nullptr;
        }
        lap(stats.skyMs);
        if (!blended.empty()) {
            std::sort(blended.begin(), blended.end(), [&](auto* a, auto* b) {
                return glm::length(a->center - eye) > glm::length(b->center - eye);
            });
            // A see-through shell ("_SeeThroughShell" 1: a ghost made of
            // many parts) first lays down its depth alone, so that only its
            // nearest surface is coloured and its inner parts do not pile up
            // into an opaque body; see-through things behind it do not show
            // through it.
            bool shells = false;
            for (auto* it : blended) shells = shells || it->r->material.GetFloat("_SeeThroughShell") > 0.f;
            if (shells) {
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                const auto drawn = stats.drawn;
                const auto tris = stats.triangles;
                for (auto* it : blended)
                    if (it->r->material.GetFloat("_SeeThroughShell") > 0.f) draw(*it);
                stats.drawn = drawn;
                stats.triangles = tris;
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            }
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            for (auto* it : blended) draw(*it);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        particles_->draw(world, view, proj, eye);
        stats.particles += particles_->drawn();
        current = nullptr;
    }
    lap(stats.blendedMs);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glViewport(0, 0, width, height);

    // Visibility changes reach the renderer's object.
    for (auto& [ref, was] : wasVisible) {
        render::MeshRenderer* r = ref.get();
        if (!r || r->visible == was) continue;
        const bool now = r->visible;
        std::vector<engine::Ref<engine::Component>> comps;
        for (auto& c : r->gameObject().components()) comps.emplace_back(c.get());
        for (auto& ref2 : comps)
            if (engine::Component* c = ref2.get(); c && c->isActiveAndEnabled()) {
                if (now)
                    c->OnBecameVisible();
                else
                    c->OnBecameInvisible();
            }
    }
    return stats;
}

}  // namespace desktop
