#pragma once
// The sky behind the cameras that clear: the scene's sky material (its colour
// is the sky's, its main texture an optional panorama, its "_Rotation" float
// turns it about the vertical) painted once into a cube map, then looked up
// each frame by one triangle over the viewport at the far plane, where the
// geometry left the depth untouched; with the sun's disc and glow. Without a
// sky material the camera's clear colour is drawn the same way, so that the
// vignette reaches it too.
#include <glad/gl.h>
#include <optional>
#include <string>
#include <utility>

#include "desktop/GlUtil.h"
#include "desktop/Textures.h"
#include "engine/Math.h"

namespace render {
struct Material;
}

namespace desktop {

class SkyRenderer {
public:
    explicit SkyRenderer(Textures& textures);
    ~SkyRenderer();
    SkyRenderer(const SkyRenderer&) = delete;
    SkyRenderer& operator=(const SkyRenderer&) = delete;

    // Whether the scene has a sky material at all.
    static bool isSet(const render::Material& sky);
    // Makes the cube map hold this sky's colours, unless it already does. It
    // draws into a framebuffer of its own, then binds `target` again.
    void prepare(const render::Material& sky, GLuint target);
    // The sky pass, into the bound framebuffer and viewport: `solid` draws
    // `tint` (the clear colour) instead of the cube map; `toLight` is the
    // direction the sunlight travels; `vignetteArgs` as the scene's programs
    // take them, `vignette` whether the programs hold the vignette at all
    // (they are built again when it changes). Leaves texture unit 0 active.
    void draw(const glm::mat4& proj, const glm::mat4& view, const render::Material& sky, bool solid,
              const engine::Vec3& tint, const engine::Vec3& toLight, const engine::Vec3& vignetteArgs, bool vignette);

private:
    // Paints the sky material's colours (gradient and clouds, or its
    // panorama) into the cube map the sky pass looks up.
    void bake(const render::Material& sky, GLuint target);
    // The pass's program, from the cube map or (solid) the clear colour;
    // built at its first use.
    const Program& program(bool solid);

    Textures& textures_;
    Program programs_[2];  // from the cube map, clear colour
    bool vignetteBuilt_ = true;  // whether programs_ hold the vignette
    GLuint vao_ = 0;
    // Texels across a face of the sky's cube map: the sky is a smooth gradient
    // with soft clouds, and 256 (1.5 MB for the six faces) looks the same as 512.
    static constexpr int kCubeSize = 256;
    GLuint cube_ = 0, fbo_ = 0;
    std::optional<std::pair<engine::Color, std::string>> baked_;  // what the cube map holds
};

}  // namespace desktop
