#pragma once
// Draws a laid-out UI (ui::layoutUi) over the scene: images (colour, sprite,
// fill), raw images, texts (DejaVu Sans, rich-text colours, wrapping),
// dropdown captions and open lists, with canvas-group alpha and the usual
// button tints (pressed darker, disabled faded).
#include <glad/gl.h>
#include <string>
#include <vector>

#include "desktop/Font.h"
#include "desktop/GlUtil.h"
#include "desktop/Textures.h"
#include "engine/Math.h"
#include "ui/RectTransform.h"

namespace ui {
struct UiLayout;
struct UiElement;
class Text;
}

namespace desktop {

class UiRenderer {
public:
    UiRenderer(Textures& textures, const std::string& fontFile);
    ~UiRenderer();
    bool ok() const { return program_.id && font_.loaded(); }

    // Draws into the current framebuffer (width x height pixels).
    void render(const ui::UiLayout& layout, int width, int height);

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
    };
    using Rect = ui::RectTransform::Rect;
    void quad(GLuint tex, const Rect& r, float u0, float v0, float u1, float v1, const engine::Vec4& c);
    void nineSlice(GLuint tex, const Rect& r, float border, const engine::Vec4& c);
    void sprite(const std::string& name, const Rect& r, const engine::Vec4& c, float scale);
    void text(const std::string& s, const engine::Color& color, int fontSize, bool rich,
              const std::string& alignment, const Rect& r, float scale, float alpha);
    void element(const ui::UiElement& e);
    void flush();

    Textures& textures_;
    Font font_;
    Program program_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> verts_;
    GLuint batchTex_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace desktop
