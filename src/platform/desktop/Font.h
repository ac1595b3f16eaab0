#pragma once
// A TrueType font baked into one glyph atlas (Latin-1) with stb_truetype.
// Sizes are drawn by scaling the baked glyphs; the atlas is mipmapped so
// small text stays smooth.
#include <array>
#include <glad/gl.h>
#include <string>
#include <vector>

namespace desktop {

struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen, baked pixels, y down
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
};

class Font {
public:
    static constexpr float kBakePixels = 48.f;
    static constexpr int kFirst = 32, kLast = 255;

    // Loads the file and bakes the atlas (needs a current GL context).
    bool load(const std::string& file);
    ~Font();

    bool loaded() const { return texture_ != 0; }
    GLuint texture() const { return texture_; }
    const Glyph& glyph(uint32_t codepoint) const;
    // Kerning-free advance of a codepoint at `pixels` height.
    float advance(uint32_t cp, float pixels) const { return glyph(cp).advance * pixels / kBakePixels; }
    float ascent(float pixels) const { return ascent_ * pixels / kBakePixels; }
    float descent(float pixels) const { return descent_ * pixels / kBakePixels; }
    float lineHeight(float pixels) const { return (ascent_ - descent_ + lineGap_) * pixels / kBakePixels; }

private:
    std::vector<Glyph> glyphs_;
    GLuint texture_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

// The default UI font: DejaVu Sans from the system's fonts.
std::string defaultFontPath();

}  // namespace desktop
