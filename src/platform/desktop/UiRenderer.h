#pragma once
// Draws a laid-out UI (ui::layoutUi) over the scene: images (colour, sprite,
// fill), raw images, texts (DejaVu Sans, rich-text colours, wrapping),
// dropdown captions and open lists, with canvas-group alpha and the usual
// button tints (pressed darker, disabled faded), and the keyboard focus: a
// light wash over the focused button inside a bright frame with a dark rim.
// An element turned about z (ui::UiElement::turned) has all its quads, text
// included, turned with it; the rest are drawn axis-aligned as laid out.
#include <glad/gl.h>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/Font.h"
#include "desktop/GlUtil.h"
#include "desktop/Textures.h"
#include "engine/Math.h"
#include "ui/RectTransform.h"

namespace ui {
struct UiLayout;
struct UiElement;
struct UiTurn;
class Text;
class VideoImage;
}
namespace video {
class VideoPlayer;
}

namespace desktop {

class UiRenderer {
public:
    UiRenderer(Textures& textures, const std::string& fontFile);
    ~UiRenderer();
    bool ok() const { return program_.id && font_.loaded(); }

    // Draws into the current framebuffer (width x height pixels); `focus`,
    // when given, is the focused button's rectangle (ui::UiFocus::shownRect).
    // Called as often as there are layers to draw (the world-space canvases,
    // then the screen's).
    void render(const ui::UiLayout& layout, int width, int height, const ui::RectTransform::Rect* focus = nullptr);
    // Once a frame, after every render(): a video texture no layer drew for
    // a second's worth of frames is given back.
    void endFrame();
    // A notice across the top, over what render() drew (NoticeBanner.cpp).
    void banner(const std::string& message, float opacity);

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t rgba[4];  // the tint, 0..255 (20 bytes a vertex instead of 32)
    };
    using Rect = ui::RectTransform::Rect;
    void quad(GLuint tex, const Rect& r, float u0, float v0, float u1, float v1, const engine::Vec4& c);
    void nineSlice(GLuint tex, const Rect& r, float border, const engine::Vec4& c);
    void sprite(const std::string& name, const Rect& r, const engine::Vec4& c, float scale);
    void text(const std::string& s, const engine::Color& color, int fontSize, bool rich,
              const std::string& alignment, const Rect& r, float scale, float alpha);
    void element(const ui::UiElement& e);
    void elementQuads(const ui::UiElement& e);
    void elementText(const ui::UiElement& e);
    // `e` is an opaque, plain-colour picture over the whole window; `colour` is what it shows.
    bool coversWindowOpaque(const ui::UiElement& e, const ui::UiLayout& layout, engine::Vec4& colour) const;
    void focusFrame(const Rect& r, float scale);
    void flush();
    void videoImage(const ui::VideoImage& v, const Rect& r, const engine::Vec4& c);
    void dropUnusedVideoTextures();

    Textures& textures_;
    Font font_;
    Program program_;
    // All of a frame's quads go up in one buffer upload (llvmpipe waits for
    // the previous draws whenever a buffer they use is rewritten, so three
    // buffers take turns), then one draw per run of the same texture.
    static constexpr int kBuffers = 3;
    GLuint vao_[kBuffers] = {}, vbo_[kBuffers] = {};
    int frame_ = 0;
    std::vector<Vertex> verts_;
    struct Batch {
        GLuint texture;
        GLint first;
        GLsizei count;
    };
    std::vector<Batch> batches_;
    const ui::UiTurn* turn_ = nullptr;  // the turn of the element being drawn, if it is turned
    // Video frames, by player: uploaded again only when the frame's serial changes.
    struct VideoTexture {
        GLuint id = 0;
        int width = 0, height = 0;
        uint64_t serial = 0;
        int lastDrawn = 0;
    };
    std::unordered_map<const video::VideoPlayer*, VideoTexture> videoTextures_;
    int renders_ = 0;
    int width_ = 0, height_ = 0;
    float layoutWidth_ = 0, layoutHeight_ = 0;
};

}  // namespace desktop
