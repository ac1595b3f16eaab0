#include "desktop/ScenePrograms.h"

#include <string>

namespace desktop {

namespace {

// Lighting is worked out per vertex (exact for the flat faces of boxes and
// ramps, smooth enough on spheres and cylinders); the pixel shader only
// multiplies in the texture, the shadow and the fog. Everything is compiled
// in variants (SHADOWS, UNLIT, TEXTURED) because llvmpipe runs both sides of
// a branch, so a uniform switch would cost every pixel the dearest path; a
// material without a texture skips the look-up (a third of a pixel's cost).
const char* const kSceneVs = R"(
layout(location=0) in vec3 aPos;
layout(location=1) in vec3 aNormal;
layout(location=2) in vec2 aUv;
// One copy's transform (InstancedRenderer); a mesh drawn once leaves the
// attribute at the identity, so one program serves both.
layout(location=3) in mat4 aInstance;
uniform mat4 uModel, uViewProj, uLightViewProj;
uniform mat3 uNormalMat;  // for copies, the object's own turn and scale
uniform vec3 uLightDir, uSkyAmbient, uGroundAmbient, uCameraPos;
uniform vec2 uTexScale, uTexOffset;
out vec3 vToEye; out vec2 vUv; out vec3 vAmbient; out float vDiffuse; out vec3 vLight;
void main() {
  vec4 w = uModel * (aInstance * vec4(aPos, 1.0));
  vec3 n = normalize(uNormalMat * (mat3(aInstance) * aNormal));
  vToEye = uCameraPos - w.xyz;
  vUv = aUv * uTexScale + uTexOffset;
  // The side that faces the viewer is lit (meshes may be wound either way);
  // every corner of a flat face agrees on it.
  if (dot(n, vToEye) < 0.0) n = -n;
  float nl = dot(n, -uLightDir);
  vDiffuse = max(nl, 0.0);
  vAmbient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  // Shadow-map coordinates (an orthographic light: no divide), with a bias
  // that grows on surfaces the light grazes.
  vec3 p = (uLightViewProj * w).xyz * 0.5 + 0.5;
  vLight = vec3(p.xy, p.z - (0.0012 + 0.003 * (1.0 - max(nl, 0.0))));
  gl_Position = uViewProj * w;
})";

const char* const kSceneFs = R"(
in vec3 vToEye; in vec2 vUv; in vec3 vAmbient; in float vDiffuse; in vec3 vLight;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uLightColor, uFogColor;
uniform float uFogDensity, uFogEnd;  // fog end: the draw distance, where the fog is whole
uniform float uShadowTexel;           // 1 / the shadow map's size
uniform float uEmission;              // the material's "_Emission": share of its colour that glows unlit
uniform vec3 uVignette;  // strength, 2 / window width, 2 / window height
out vec4 fragColor;
VIGNETTE_FN
void main() {
#if TEXTURED
  vec4 base = uColor * texture(uTex, vUv);
#else
  vec4 base = uColor;
#endif
#if UNLIT
  fragColor = vec4(base.rgb * vignette(), base.a);
#else
#if SHADOWS && FILTERED
  // Four bilinear comparisons round the point: a soft edge about three
  // texels wide.
  float o = uShadowTexel * 0.75;
  float sh = 0.25 * (texture(uShadow, vLight + vec3(-o, -o, 0.0)) + texture(uShadow, vLight + vec3(o, -o, 0.0)) +
                     texture(uShadow, vLight + vec3(-o, o, 0.0)) + texture(uShadow, vLight + vec3(o, o, 0.0)));
#elif SHADOWS
  // One bilinear comparison (a 2x2-texel soft edge); outside the map the
  // border compares as lit.
  float sh = texture(uShadow, vLight);
#else
  float sh = 1.0;
#endif
  vec3 lit = base.rgb * (vAmbient + uLightColor * (vDiffuse * sh));
  lit = mix(lit, base.rgb, uEmission);
  // Fog rises with the square of the distance, x^2 / (1 + x^2), and closes
  // over the last fifth before the draw distance, so nothing is cut off there.
  float d2 = dot(vToEye, vToEye);
  float f = d2 * uFogDensity * uFogDensity;
  float fog = max(f / (1.0 + f), smoothstep(0.64, 1.0, d2 / (uFogEnd * uFogEnd)));
  fragColor = vec4(mix(lit, uFogColor, fog) * vignette(), base.a);
#endif
})";


// The scene's program in variant `v` (see ScenePrograms.h).
GLuint buildSceneProgram(int v, bool vignette) {
    const int kind = v / 2;
    const std::string defs = std::string("#version 330 core\n#define SHADOWS ") +
                             (kind == 1 || kind == 3 ? "1" : "0") + "\n#define FILTERED " +
                             (kind == 3 ? "1" : "0") + "\n#define UNLIT " + (kind == 2 ? "1" : "0") +
                             "\n#define TEXTURED " + (v % 2 ? "1" : "0") + "\n";
    return buildProgram("scene", (defs + kSceneVs).c_str(), withVignette(defs + kSceneFs, vignette).c_str());
}

}  // namespace

ScenePrograms::ScenePrograms(bool vignette) { use(vignette, 0); }

ScenePrograms::~ScenePrograms() {
    for (const Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
}

void ScenePrograms::use(bool vignette, int shadowKind) {
    if (vignette == vignetteBuilt_ && shadowKind == shadowKindBuilt_) return;
    for (int v = 0; v < 8; ++v) {
        Program& p = programs_[static_cast<size_t>(v)];
        const int kind = v / 2;
        const bool wanted = kind == 0 || kind == 2 || (shadowKind != 0 && kind == shadowKind);
        if (p.id && wanted && vignette == vignetteBuilt_) continue;
        if (p.id) glDeleteProgram(p.id);
        p = Program{};  // a new program may get the old one's name: forget its uniform locations
        if (wanted) p.id = buildSceneProgram(v, vignette);
    }
    vignetteBuilt_ = vignette;
    shadowKindBuilt_ = shadowKind;
}

}  // namespace desktop
