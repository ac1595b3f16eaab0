/*
 * Turns a laid-out UI into textured, tinted triangles in painter's order, with no depth test.
 * render() sets the GL state and walks the elements; element() sends each one through the image,
 * text, video and dropdown steps, which all end in quad(). quad() only appends to verts_ and
 * batches_, so the textures it names must stay alive until flush() uploads the vertices and draws
 * the batches. turn_ is shared state that rotates whatever quad() receives while one element is
 * being drawn. endFrame() belongs after a frame's last render(), since it ages and deletes video
 * textures.
 */
#include "desktop/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"
#include "ui/Button.h"
#include "ui/Dropdown.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/RichText.h"
#include "ui/Text.h"
#include "ui/UiLayout.h"
#include "ui/VideoImage.h"

namespace desktop {

using engine::Vec4;

namespace {

const char* kVs = R"(#version 330 core
layout(location=0) in vec2 aPos;
layout(location=1) in vec2 aUv;
layout(location=2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv; out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = uProj * vec4(aPos, 0.0, 1.0); })";
// The tint multiplies the sample, so the white texture gives a plain colour and a coverage mask
// sampled as white with alpha gives coloured glyphs.
const char* kFs = R"(#version 330 core
in vec2 vUv; in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; })";

// The group's alpha scales the colour's own: 0.5 under a group at 0.5 gives 0.25. Values are not
// clamped until quad().
Vec4 v4(const engine::Color& c, float alpha) { return Vec4(c.r, c.g, c.b, c.a * alpha); }

// The usual tints of a button's own image.
Vec4 buttonTint(const engine::GameObject& go) {
    if (auto* b = go.GetComponent<ui::Button>()) {
        // Tested before pressed(), so a button disabled while held down shows faded, not pressed.
        // The 0.5 alpha also stops such a button from counting as an opaque backdrop.
        if (!b->usable()) return Vec4(0.78f, 0.78f, 0.78f, 0.5f);
        if (b->pressed()) return Vec4(0.78f, 0.78f, 0.78f, 1.f);
    }
    // White leaves a colour unchanged when multiplied, so callers need no separate path for
    // objects without a button.
    return Vec4(1.f);
}

}  // namespace

UiRenderer::UiRenderer(Textures& textures, const std::string& fontFile) : textures_(textures) {
    // Neither load is checked here: render() draws nothing while program_.id is zero, and text()
    // returns early while the font is not loaded.
    program_.id = buildProgram("ui", kVs, kFs);
    font_.load(fontFile);
    glGenVertexArrays(kBuffers, vao_);
    glGenBuffers(kBuffers, vbo_);
    for (int i = 0; i < kBuffers; ++i) {
        glBindVertexArray(vao_[i]);
        // The buffer must be bound before the pointers are set: each glVertexAttribPointer call
        // records the current GL_ARRAY_BUFFER in the vertex array, which ties vao_[i] to vbo_[i]
        // for good.
        glBindBuffer(GL_ARRAY_BUFFER, vbo_[i]);
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(2);
        // The colour follows four floats, at byte 16. GL_TRUE normalises the bytes, so 255 reaches
        // the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    }
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    // Deleting GL objects needs the context still current, so the renderer must be destroyed
    // before the window's context is.
    for (auto& [player, t] : videoTextures_) glDeleteTextures(1, &t.id);
    glDeleteBuffers(kBuffers, vbo_);
    glDeleteVertexArrays(kBuffers, vao_);
    if (program_.id) glDeleteProgram(program_.id);
}

// Expects the program, blending and texture unit to be set already, as render() does. An empty
// call returns before frame_ moves on, so the buffers take turns only on real uploads.
void UiRenderer::flush() {
    if (verts_.empty()) return;
    const int i = frame_++ % kBuffers;
    glBindVertexArray(vao_[i]);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_[i]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(),
                 GL_STREAM_DRAW);
    // Batches are drawn in the order they were opened, which is what puts later elements on top.
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    // clear() keeps the vectors' capacity, so later frames of similar size need no new allocation.
    verts_.clear();
    batches_.clear();
}

// The rectangle's origin is its bottom left corner, since y runs up. (u0, v0) belongs to that
// corner and (u1, v1) to the top right; passing v0 greater than v1 flips the picture.
void UiRenderer::quad(GLuint tex, const Rect& r, float u0, float v0, float u1, float v1, const Vec4& c) {
    // Returns before a batch is opened, so invisible or empty rectangles cost nothing and no batch
    // is left with a zero count.
    if (c.a <= 0.f || r.w <= 0.f || r.h <= 0.f) return;
    // Only the last batch may grow. Quads with textures A, B, A make three batches, because
    // joining the two A runs would paint the second one under B. A new batch takes its first
    // vertex from verts_.size(), so it must be opened before the insert below.
    if (batches_.empty() || batches_.back().texture != tex)
        batches_.push_back({tex, static_cast<GLint>(verts_.size()), 0});
    batches_.back().count += 6;
    // Clamped before scaling, since a colour outside 0..1 would wrap in a byte. 0.5 becomes 127.5
    // and rounds to 128.
    auto byte = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.f, 1.f) * 255.f)); };
    const uint8_t tint[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    Vertex a{r.x, r.y, u0, v0, {tint[0], tint[1], tint[2], tint[3]}};
    Vertex b = a, d = a, e = a;
    b.x = r.x + r.w, b.u = u1;
    d.x = r.x + r.w, d.y = r.y + r.h, d.u = u1, d.v = v1;
    e.y = r.y + r.h, e.v = v1;
    // Only positions are turned; the texture coordinates stay with their corners, so the picture
    // turns along with the rectangle.
    if (turn_)
        for (Vertex* v : {&a, &b, &d, &e}) {
            const engine::Vec2 p = turn_->apply(v->x, v->y);
            v->x = p.x;
            v->y = p.y;
        }
    // Two triangles sharing the diagonal from bottom left to top right, hence the six added to the
    // count.
    verts_.insert(verts_.end(), {a, b, d, a, d, e});
}

void UiRenderer::nineSlice(GLuint tex, const Rect& r, float border, const Vec4& c) {
    // Corners keep their size; edges and the middle stretch. The texture's
    // border is a quarter of it on each side.
    const float bx = std::min(border, r.w * 0.5f), by = std::min(border, r.h * 0.5f);
    // The border is capped at half the size so the corners never cross. With border 16, a width of
    // 100 splits into 16, 68 and 16; a width of 20 splits into 10, 0 and 10, and quad() drops the
    // empty middle.
    const float xs[4] = {r.x, r.x + bx, r.x + r.w - bx, r.x + r.w};
    const float ys[4] = {r.y, r.y + by, r.y + r.h - by, r.y + r.h};
    const float us[4] = {0.f, 0.25f, 0.75f, 1.f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            quad(tex, Rect{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, us[i], us[j], us[i + 1], us[j + 1], c);
}

void UiRenderer::sprite(const std::string& name, const Rect& r, const Vec4& c, float scale) {
    const Texture& t = textures_.get(name);
    // Only this shape is sliced, so its corners keep their radius at any size; everything else is
    // stretched over the rectangle.
    if (name == "shape:rounded")
        nineSlice(t.id, r, 16.f * scale, c);
    else
        quad(t.id, r, 0.f, 0.f, 1.f, 1.f, c);
}

void UiRenderer::text(const std::string& s, const engine::Color& color, int fontSize, bool rich,
                      const std::string& alignment, const Rect& r, float scale, float alpha) {
    if (s.empty() || !font_.loaded()) return;
    struct Glyphed {
        uint32_t cp;
        Vec4 color;
        float px;
        bool bold;
    };
    // Lines of glyphs, wrapped at spaces to the rectangle's width.
    std::vector<std::vector<Glyphed>> lines(1);
    // Runs parallel to lines: every new line needs a new width, or the alignment below reads the
    // wrong entry.
    std::vector<float> widths(1, 0.f);
    // The last place the line can break: wordStart is the index just after the latest space and
    // lineStartWord the line's width up to there. A wordStart of 0 means there is no space to
    // break at.
    float lineStartWord = 0;
    size_t wordStart = 0;
    for (const ui::TextRun& run : ui::parseRichText(s, color, fontSize, rich)) {
        const float px = static_cast<float>(std::max(run.size, 1)) * scale;
        for (uint32_t cp : run.codepoints) {
            if (cp == '\n') {
                lines.emplace_back();
                widths.push_back(0.f);
                wordStart = 0;
                lineStartWord = 0;
                continue;
            }
            auto& line = lines.back();
            const float adv = font_.advance(cp, px);
            // A space never causes a wrap; it only marks a break. The half unit of slack in the
            // test below keeps a line that fits exactly from wrapping through rounding.
            if (cp == ' ') {
                wordStart = line.size() + 1;
                lineStartWord = widths.back() + adv;
            } else if (widths.back() + adv > r.w + 0.5f && wordStart > 0 && r.w > px) {
                // Move the current word to a new line.
                std::vector<Glyphed> word(line.begin() + static_cast<long>(wordStart), line.end());
                line.resize(wordStart - 1);  // drop the space too
                // Example with every advance 10 and a width of 55: "ab cd" is 50 wide when "e"
                // arrives, and 60 is too much. wordStart is 3 and lineStartWord 30, so "cd" moves
                // down with width 20, and "ab" keeps 30 minus the space, also 20.
                float drop = widths.back() - lineStartWord;
                widths.back() = lineStartWord - font_.advance(' ', px);
                lines.emplace_back(std::move(word));
                widths.push_back(drop);
                // The new line has no space yet, so a single word wider than the rectangle runs
                // over its edge instead of being split.
                wordStart = 0;
                lineStartWord = 0;
            }
            // Looked up again because emplace_back may have moved the vector's storage, which
            // would leave `line` dangling.
            lines.back().push_back({cp, v4(run.color, alpha), px, run.bold});
            widths.back() += adv;
        }
    }
    // Line spacing follows the base size alone, so a larger rich-text run does not push the lines
    // apart.
    const float basePx = static_cast<float>(std::max(fontSize, 1)) * scale;
    const float lineH = font_.lineHeight(basePx);
    // For three lines of height 20 in a rectangle of height 100 at y 0, the block is 60 high and
    // its top lies at 80.
    const float blockH = lineH * static_cast<float>(lines.size());
    // Centred vertically; the first baseline is an ascent below the block's top.
    float baseline = r.y + r.h * 0.5f + blockH * 0.5f - font_.ascent(basePx) -
                     (lineH - (font_.ascent(basePx) - font_.descent(basePx))) * 0.5f;
    const GLuint tex = font_.texture();
    for (size_t li = 0; li < lines.size(); ++li, baseline -= lineH) {
        float x = r.x;
        // Only the horizontal part of the alignment counts. A name holding neither "right" nor
        // "left", the empty one included, is centred.
        if (alignment.find("right") != std::string::npos || alignment.find("Right") != std::string::npos)
            x = r.x + r.w - widths[li];
        else if (alignment.find("left") == std::string::npos && alignment.find("Left") == std::string::npos)
            x = r.x + (r.w - widths[li]) * 0.5f;
        for (const Glyphed& g : lines[li]) {
            const Glyph& gl = font_.glyph(g.cp);
            const float k = g.px / Font::kBakePixels;
            // Glyph boxes are y-down from the baseline; the window is y-up.
            const Rect q{x + gl.x0 * k, baseline - gl.y1 * k, (gl.x1 - gl.x0) * k, (gl.y1 - gl.y0) * k};
            // v1 goes to the bottom edge because the glyph's larger y, its lower side, became the
            // quad's origin in the flip above.
            quad(tex, q, gl.u0, gl.v1, gl.u1, gl.v0, g.color);
            // Bold is the same glyph drawn again slightly to the right: 2 units at size 50, at
            // least 1. The advance stays the same, so bold text wraps like regular text.
            if (g.bold) quad(tex, Rect{q.x + std::max(1.f, g.px * 0.04f), q.y, q.w, q.h}, gl.u0, gl.v1, gl.u1, gl.v0, g.color);
            x += font_.advance(g.cp, g.px);
        }
    }
}

bool UiRenderer::coversWindowOpaque(const ui::UiElement& e, const ui::UiLayout& layout, Vec4& colour) const {
    // A turned element's rectangle no longer says which pixels it covers, so it cannot count as
    // full cover.
    if (e.kind != ui::UiElement::Kind::Node || e.turned) return false;
    const engine::GameObject& go = *e.object;
    auto* img = go.GetComponent<ui::Image>();
    // A sprite may have see-through parts and a partial fill leaves some area bare, so only a
    // full, plain colour qualifies.
    if (!img || !img->enabled() || !img->sprite.empty() || img->fillAmount < 1.f) return false;
    // These would draw more on top of the image, but after the clear render() repeats only the
    // element's text.
    if (go.GetComponent<ui::RawImage>() || go.GetComponent<ui::Dropdown>() || go.GetComponent<ui::VideoImage>())
        return false;
    // Written before the last tests, so `colour` means something to the caller only when the
    // result is true.
    colour = v4(img->color, e.alpha) * buttonTint(go);
    if (colour.a < 1.f) return false;
    return e.rect.x <= 0.f && e.rect.y <= 0.f && e.rect.x + e.rect.w >= layout.width &&
           e.rect.y + e.rect.h >= layout.height;
}

void UiRenderer::elementText(const ui::UiElement& e) {
    if (auto* t = e.object->GetComponent<ui::Text>(); t && t->enabled())
        text(t->text, t->color, t->fontSize, t->richText, t->alignment, e.rect, e.scale, e.alpha);
}

void UiRenderer::element(const ui::UiElement& e) {
    // Set only while this element is drawn, so the focus frame and text drawn outside element()
    // stay axis-aligned.
    turn_ = e.turned ? &e.turn : nullptr;
    elementQuads(e);
    turn_ = nullptr;
}

void UiRenderer::elementQuads(const ui::UiElement& e) {
    const engine::GameObject& go = *e.object;
    // A row of an open list is drawn from its dropdown alone and returns early; the components of
    // e.object play no part.
    if (e.kind == ui::UiElement::Kind::DropdownItem) {
        const bool chosen = e.option == e.dropdown->value;
        const Vec4 bg = chosen ? Vec4(0.25f, 0.45f, 0.75f, 0.97f * e.alpha) : Vec4(0.12f, 0.13f, 0.16f, 0.95f * e.alpha);
        quad(textures_.white().id, e.rect, 0, 0, 1, 1, bg);
        Rect inner{e.rect.x + 10.f * e.scale, e.rect.y, e.rect.w - 20.f * e.scale, e.rect.h};
        // text() multiplies by the scale, so it is divided out here: a row 60 high at scale 2
        // gives size 15, drawn at 30.
        const int size = static_cast<int>(std::max(10.f, e.rect.h / e.scale * 0.5f));
        // e.option is used as an index unchecked, so the layout must only hand out rows that exist
        // in options.
        text(e.dropdown->options[static_cast<size_t>(e.option)], {1, 1, 1, 1}, size, false, "left", inner,
             e.scale, e.alpha);
        return;
    }
    // Applied to the images, the video and the dropdown arrow, but not to texts or captions, which
    // keep their colour on a pressed button.
    const Vec4 tint = buttonTint(go);
    if (auto* img = go.GetComponent<ui::Image>(); img && img->enabled()) {
        Vec4 c = v4(img->color, e.alpha) * tint;
        const float f = std::clamp(img->fillAmount, 0.f, 1.f);
        // A partial fill crops the picture instead of squeezing it: 0.25 of a 200 wide image shows
        // its left 50 units with u from 0 to 0.25. Vertical fills grow from the bottom. At 0 the
        // rectangle is empty and quad() drops it.
        if (f < 1.f) {
            const Texture& t = textures_.get(img->sprite);
            Rect r = e.rect;
            if (img->fillHorizontal) {
                r.w *= f;
                quad(t.id, r, 0.f, 0.f, f, 1.f, c);
            } else {
                r.h *= f;
                quad(t.id, r, 0.f, 0.f, 1.f, f, c);
            }
        } else {
            sprite(img->sprite, e.rect, c, e.scale);
        }
    }
    if (auto* raw = go.GetComponent<ui::RawImage>(); raw && raw->enabled())
        quad(textures_.get(raw->texture).id, e.rect, 0.f, 0.f, 1.f, 1.f, v4(raw->color, e.alpha) * tint);
    if (auto* v = go.GetComponent<ui::VideoImage>(); v && v->enabled()) videoImage(*v, e.rect, v4(v->color, e.alpha) * tint);
    elementText(e);
    if (auto* d = go.GetComponent<ui::Dropdown>(); d && d->enabled()) {
        const float pad = 10.f * e.scale;
        // Without a caption object the dropdown writes its own, leaving a square as wide as the
        // row is high free at the right for the arrow.
        if (!d->captionText) {
            const int size = static_cast<int>(std::max(10.f, e.rect.h / e.scale * 0.5f));
            text(d->captionString(), {1, 1, 1, 1}, size, false, "left",
                 Rect{e.rect.x + pad, e.rect.y, e.rect.w - e.rect.h - pad, e.rect.h}, e.scale, e.alpha);
        }
        const float a = e.rect.h * 0.4f;
        sprite("shape:triangle", Rect{e.rect.x + e.rect.w - a - pad, e.rect.y + (e.rect.h - a) * 0.5f, a, a},
               Vec4(1.f, 1.f, 1.f, e.alpha) * tint, e.scale);
    }
}

void UiRenderer::videoImage(const ui::VideoImage& v, const Rect& r, const Vec4& c) {
    const video::VideoPlayer* p = v.player.get();
    // The size test keeps glTexImage2D from reading past the pixel buffer. Serial 0 means no frame
    // yet, and it is also the value of a new VideoTexture, so a player's first real frame is
    // always uploaded.
    if (!p || p->serial() == 0 || p->width() <= 0 || p->height() <= 0 ||
        p->pixels().size() != static_cast<size_t>(p->width()) * static_cast<size_t>(p->height()) * 4) {
        quad(textures_.white().id, r, 0.f, 0.f, 1.f, 1.f, c);  // nothing to show yet: the colour alone
        return;
    }
    // One texture per player, filled again only when its frame changed.
    VideoTexture& t = videoTextures_[p];
    // Marked on every draw, even when the frame is unchanged, so a paused video on screen keeps
    // its texture.
    t.lastDrawn = renders_;
    if (t.serial != p->serial()) {
        if (!t.id) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A new entry is 0x0 and so comes through here first, which also sets its wrap and filter
        // modes once. Later frames of the same size reuse the storage.
        if (t.width != p->width() || t.height != p->height()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->width(), p->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         p->pixels().data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Only level 0 exists. The default minifying filter expects mip levels, and the
            // texture would be incomplete and sample as black.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            t.width = p->width();
            t.height = p->height();
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, p->pixels().data());
        }
        t.serial = p->serial();
    }
    // Letterboxed: the whole frame, as large as fits, centred; the bars
    // beside it show what lies behind. Rows come top first, so v runs down.
    const float k = std::min(r.w / static_cast<float>(t.width), r.h / static_cast<float>(t.height));
    // A 1920x1080 frame in a 400x400 rectangle gets k of about 0.208, so it is drawn 400x225 with
    // 87.5 free above and below.
    const float w = static_cast<float>(t.width) * k, h = static_cast<float>(t.height) * k;
    quad(t.id, Rect{r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h}, 0.f, 1.f, 1.f, 0.f, c);
}

void UiRenderer::endFrame() {
    // Counts frames, not render() calls, so several layers in one frame do not age a texture
    // faster.
    ++renders_;
    dropUnusedVideoTextures();
}

void UiRenderer::dropUnusedVideoTextures() {
    // A player not drawn for a second's worth of frames gives its texture back.
    for (auto it = videoTextures_.begin(); it != videoTextures_.end();) {
        // A texture last drawn when renders_ was 10 survives until renders_ reaches 71.
        if (renders_ - it->second.lastDrawn > 60) {
            glDeleteTextures(1, &it->second.id);
            it = videoTextures_.erase(it);
        } else {
            ++it;
        }
    }
}

void UiRenderer::focusFrame(const Rect& r, float scale) {
    const GLuint white = textures_.white().id;
    quad(white, r, 0, 0, 1, 1, Vec4(1.f, 1.f, 1.f, 0.18f));
    auto frame = [&](const Rect& o, float t, const Vec4& c) {
        quad(white, Rect{o.x, o.y, o.w, t}, 0, 0, 1, 1, c);
        quad(white, Rect{o.x, o.y + o.h - t, o.w, t}, 0, 0, 1, 1, c);
        // The side strips stop short of the top and bottom ones. Overlapping corners would blend
        // twice and show darker in the translucent rim.
        quad(white, Rect{o.x, o.y + t, t, o.h - 2 * t}, 0, 0, 1, 1, c);
        quad(white, Rect{o.x + o.w - t, o.y + t, t, o.h - 2 * t}, 0, 0, 1, 1, c);
    };
    const float t = std::max(3.f, 5.f * scale), rim = std::max(1.5f, 2.f * scale);
    // At scale 1 the frame is 5 thick and the rim 2, so a button 100 wide gets a bright frame 110
    // wide inside a rim 114 wide.
    const Rect outer{r.x - t - rim, r.y - t - rim, r.w + 2 * (t + rim), r.h + 2 * (t + rim)};
    frame(outer, rim, Vec4(0.f, 0.f, 0.f, 0.85f));
    frame(Rect{r.x - t, r.y - t, r.w + 2 * t, r.h + 2 * t}, t, Vec4(1.f, 0.85f, 0.2f, 1.f));
}

void UiRenderer::render(const ui::UiLayout& layout, int width, int height, const Rect* focus) {
    if (!program_.id) return;
    width_ = width;
    height_ = height;
    layoutWidth_ = layout.width;
    layoutHeight_ = layout.height;
    // The layout is in window points; the projection stretches it over the
    // framebuffer, which may have more pixels (HiDPI).
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 over an empty target stays 0.5,
    // where the colour factors would store 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_.id);
    // The origin is at the bottom left with y up. The minimum of 1 avoids a division by zero when
    // the layout has no size.
    program_.set("uProj", glm::ortho(0.f, std::max(layout.width, 1.f), 0.f, std::max(layout.height, 1.f)));
    program_.seti("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    // An opaque plain-colour picture over the whole window (a menu's
    // backdrop) hides everything drawn before it: it becomes a clear, which
    // the software rasteriser does far faster than a blended full-window quad.
    size_t from = 0;
    // Searched from the top down, so the last full cover wins and everything beneath it is
    // skipped.
    for (size_t i = layout.elements.size(); i-- > 0;) {
        Vec4 colour;
        if (coversWindowOpaque(layout.elements[i], layout, colour)) {
            // A scissor box left on would confine the clear to part of the window.
            glDisable(GL_SCISSOR_TEST);
            glClearColor(colour.r, colour.g, colour.b, 1.f);
            glClear(GL_COLOR_BUFFER_BIT);
            // The clear stands in for the image only; the element's own text still has to be drawn
            // over it.
            elementText(layout.elements[i]);
            from = i + 1;
            break;
        }
    }
    for (size_t i = from; i < layout.elements.size(); ++i) element(layout.elements[i]);
    // The scale is relative to 1280x720, taking the tighter side: 1920x1080 gives 1.5.
    if (focus) focusFrame(*focus, std::min(layout.width / 1280.f, layout.height / 720.f));
    flush();
    glBindVertexArray(0);
    // Depth test and culling stay off, so whatever draws the scene next must turn them on itself.
    glDisable(GL_BLEND);
}

}  // namespace desktop
