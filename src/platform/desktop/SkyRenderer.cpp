#include "desktop/SkyRenderer.h"

#include <cmath>
#include <vector>

#include "render/Material.h"

namespace desktop {

using engine::Vec3;

namespace {

// The sky: a triangle over the whole viewport at the far plane. The view ray
// is turned by the sky's rotation in the vertex shader (it is linear across
// the triangle); the sun's direction is turned the same way on the CPU, so
// the sun stays put while the clouds drift.
const char* const kSkyVs = R"(
uniform mat4 uInvViewProj;
uniform mat3 uSkyRotation;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
  vDir = uSkyRotation * (far.xyz / far.w - near.xyz / near.w);
  gl_Position = vec4(p, 1.0, 1.0);
})";
// Each frame's sky is one look-up in a cube map of the sky's own colours
// (made once per sky material) plus the sun, which is sharp.
const char* const kSkyFs = R"(
in vec3 vDir;
uniform vec3 uTint, uToSun;
uniform samplerCube uSky;
uniform vec3 uVignette;
out vec4 fragColor;
VIGNETTE_FN
void main() {
#if SOLID
  fragColor = vec4(uTint * vignette(), 1.0);
#else
  vec3 col = texture(uSky, vDir).rgb;  // the look-up needs no unit vector
  float sun = max(dot(vDir, uToSun) * inversesqrt(dot(vDir, vDir)), 0.0);
  float s2 = sun * sun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
  col += vec3(1.0, 0.9, 0.7) * (smoothstep(0.9995, 0.9998, sun) * 3.0 + s16 * 0.12);
  fragColor = vec4(col * vignette(), 1.0);
#endif
})";

// Fills one face of the sky's cube map: the face's directions come from its
// axes (uFaceZ through the middle, uFaceX and uFaceY across it).
const char* const kSkyBakeVs = R"(
uniform vec3 uFaceX, uFaceY, uFaceZ;
out vec3 vDir;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vDir = uFaceZ + p.x * uFaceX + p.y * uFaceY;
  gl_Position = vec4(p, 0.0, 1.0);
})";
const char* const kSkyBakeFs = R"(
in vec3 vDir;
uniform vec3 uTint;
uniform sampler2D uTex, uNoise;
out vec4 fragColor;
void main() {
  vec3 d = normalize(vDir);
#if PANORAMA
  vec2 uv = vec2(atan(d.x, d.z) / 6.2831853 + 0.5, asin(clamp(d.y, -1.0, 1.0)) / 3.14159265 + 0.5);
  vec3 col = texture(uTex, uv).rgb * uTint;
#else
  // The material's colour is the sky's: deeper overhead, paler at the horizon.
  float h = d.y;
  float up = clamp(h, 0.0, 1.0);
  vec3 col = mix(mix(uTint, vec3(1.0), 0.55), uTint * 0.8, sqrt(up));
  col = mix(col, mix(uTint, vec3(0.45), 0.6) * 0.8, clamp(-h * 4.0, 0.0, 1.0));
  // Clouds: the noise texture on a plane above the course.
  float c = texture(uNoise, d.xz / (abs(h) + 0.15) * 0.12).r;
  col = mix(col, vec3(1.0), smoothstep(0.72, 0.9, c) * smoothstep(0.02, 0.25, h) * 0.8);
#endif
  fragColor = vec4(col, 1.0);
})";

// The axes of the cube map's faces in GL's order (+X, -X, +Y, -Y, +Z, -Z):
// a face's pixel at (s, t) in [-1, 1] looks along z + s * x + t * y.
struct CubeFace {
    Vec3 x, y, z;
};
const CubeFace kCubeFaces[6] = {
    {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}},  {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
};

Vec3 rgb(const engine::Color& c) { return Vec3(c.r, c.g, c.b); }

}  // namespace

SkyRenderer::SkyRenderer(Textures& textures) : textures_(textures) {
    glGenVertexArrays(1, &vao_);
    glGenTextures(1, &cube_);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_CUBE_MAP, w, GL_CLAMP_TO_EDGE);
    // No seamless filtering across the faces: it costs the sky pass a third
    // of its time on llvmpipe, and the baked sky is smooth where faces meet.
    glGenFramebuffers(1, &fbo_);
}

SkyRenderer::~SkyRenderer() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &cube_);
    for (const Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
}

bool SkyRenderer::isSet(const render::Material& sky) {
    return !(sky.color == engine::Color{}) || !sky.mainTexture.empty() || !sky.floats.empty();
}

void SkyRenderer::prepare(const render::Material& sky, GLuint target) {
    if (!baked_ || baked_->first != sky.color || baked_->second != sky.mainTexture) bake(sky, target);
}

const Program& SkyRenderer::program(bool solid) {
    Program& p = programs_[solid ? 1 : 0];
    if (!p.id) {
        const std::string defs = std::string("#version 330 core\n#define SOLID ") + (solid ? "1" : "0") + "\n";
        p.id = buildProgram("sky", (defs + kSkyVs).c_str(), withVignette(defs + kSkyFs, vignetteBuilt_).c_str());
    }
    return p;
}

void SkyRenderer::bake(const render::Material& sky, GLuint target) {
    const bool panorama = !sky.mainTexture.empty();
    // The bake's program is only needed for the bake.
    const std::string defs = std::string("#version 330 core\n#define PANORAMA ") + (panorama ? "1" : "0") + "\n";
    Program p;
    p.id = buildProgram("sky cube", (defs + kSkyBakeVs).c_str(), (defs + kSkyBakeFs).c_str());
    if (!p.id) return;
    // Each face is drawn into a scratch texture, read back and uploaded into
    // the cube map: llvmpipe stalls every draw that samples a texture that
    // has been a render target (2 ms a frame here), a fresh upload does not.
    GLuint scratch = 0;
    glGenTextures(1, &scratch);
    glBindTexture(GL_TEXTURE_2D, scratch);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kCubeSize, kCubeSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratch, 0);
    glViewport(0, 0, kCubeSize, kCubeSize);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(p.id);
    p.set("uTint", rgb(sky.color));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, panorama ? textures_.get(sky.mainTexture).id : textures_.white().id);
    p.seti("uTex", 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, textures_.get("noise").id);
    p.seti("uNoise", 2);
    glBindVertexArray(vao_);
    std::vector<unsigned char> face(static_cast<size_t>(kCubeSize) * kCubeSize * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_);
    for (int f = 0; f < 6; ++f) {
        p.set("uFaceX", kCubeFaces[f].x);
        p.set("uFaceY", kCubeFaces[f].y);
        p.set("uFaceZ", kCubeFaces[f].z);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glReadPixels(0, 0, kCubeSize, kCubeSize, GL_RGBA, GL_UNSIGNED_BYTE, face.data());
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f), 0, GL_RGBA8, kCubeSize, kCubeSize, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, face.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glDeleteTextures(1, &scratch);
    glDeleteProgram(p.id);
    glActiveTexture(GL_TEXTURE0);
    baked_ = {sky.color, sky.mainTexture};
    // The panorama is only read by the bake (2.8 MB for a 1024x512 one with
    // its mip levels): the cube map holds all of it that is drawn.
    if (panorama) textures_.release(sky.mainTexture);
}

void SkyRenderer::draw(const glm::mat4& proj, const glm::mat4& view, const render::Material& sky, bool solid,
                       const Vec3& tint, const Vec3& toLight, const Vec3& vignetteArgs, bool vignette) {
    if (vignette != vignetteBuilt_) {
        for (Program& p : programs_) {
            if (p.id) glDeleteProgram(p.id);
            p = Program{};  // made again at its next use
        }
        vignetteBuilt_ = vignette;
    }
    glDepthMask(GL_FALSE);
    const Program& sp = program(solid);
    glUseProgram(sp.id);
    // Turning the sky by +r turns the ray we look along by -r in its frame.
    const float r = glm::radians(sky.GetFloat("_Rotation"));
    const glm::mat3 rot(std::cos(r), 0.f, std::sin(r), 0.f, 1.f, 0.f, -std::sin(r), 0.f, std::cos(r));
    sp.set("uInvViewProj", glm::inverse(proj * glm::mat4(glm::mat3(view))));
    sp.set("uSkyRotation", rot);
    sp.set("uTint", tint);
    sp.set("uVignette", vignetteArgs);
    sp.set("uToSun", rot * -toLight);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube_);
    sp.seti("uSky", 3);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

}  // namespace desktop
