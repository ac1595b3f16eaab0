/*
 * Turns a TrueType file into a texture atlas plus a table of glyph quads, both at kBakePixels
 * height. load() reads the file, packs the glyphs, takes the font's vertical metrics and uploads
 * the bitmap last, so texture_ stays 0 when it fails early. glyph() then indexes the table, which
 * is empty until load() has filled it.
 */
#include "desktop/Font.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spdlog/spdlog.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "desktop/Textures.h"

namespace desktop {

std::string defaultFontPath() {
    // The environment's path is returned unchecked, and the last fallback may not exist either;
    // load() reports a file it cannot open.
    if (const char* env = std::getenv("STUNTBIKE_FONT")) return env;
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(p)) return p;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

Font::~Font() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool Font::load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        spdlog::error("font: cannot open {}", file);
        return false;
    }
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        spdlog::error("font: {} is not a TrueType font", file);
        return false;
    }
    // The glyphs are packed into the smallest atlas 1024 wide they fit: 1024
    // rows would leave more than half of it empty.
    const int W = 1024;
    const int count = kLast - kFirst + 1;
    std::vector<unsigned char> alpha;
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
    int H = 0;
    bool ok = false;
    // Each try needs a cleared bitmap and a new packing context, because the height changes. H
    // keeps the last height tried, which the v coordinates and the upload depend on.
    for (const int rows : {256, 512, 1024}) {
        H = rows;
        alpha.assign(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, alpha.data(), W, H, 0, 2, nullptr)) return false;
        stbtt_PackSetOversampling(&pc, 1, 1);
        ok = stbtt_PackFontRange(&pc, ttf.data(), 0, kBakePixels, kFirst, count, packed.data());
        stbtt_PackEnd(&pc);
        if (ok) break;
    }
    if (!ok) spdlog::warn("font: not every glyph fitted the atlas");

    const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    int asc = 0, desc = 0, gap = 0;
    // The metrics come in font units; descent is normally negative, which is why lineHeight()
    // subtracts it.
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = static_cast<float>(asc) * scale;
    descent_ = static_cast<float>(desc) * scale;
    lineGap_ = static_cast<float>(gap) * scale;

    glyphs_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const stbtt_packedchar& c = packed[static_cast<size_t>(i)];
        Glyph& g = glyphs_[static_cast<size_t>(i)];
        g.x0 = c.xoff;
        g.y0 = c.yoff;
        g.x1 = c.xoff2;
        g.y1 = c.yoff2;
        // Atlas pixels become 0..1 coordinates: x0 = 256 gives u0 = 0.25.
        g.u0 = static_cast<float>(c.x0) / W;
        g.u1 = static_cast<float>(c.x1) / W;
        // The atlas is uploaded top row first, so v grows downwards here.
        g.v0 = static_cast<float>(c.y0) / H;
        g.v1 = static_cast<float>(c.y1) / H;
        g.advance = c.xadvance;
    }
    texture_ = Textures::upload(alpha.data(), W, H, false, true, 1);
    return true;
}

const Glyph& Font::glyph(uint32_t cp) const {
    // Codepoints outside 32..255 draw as '?', which is entry 63 - 32 = 31.
    if (cp < static_cast<uint32_t>(kFirst) || cp > static_cast<uint32_t>(kLast)) cp = '?';
    return glyphs_[cp - kFirst];
}

}  // namespace desktop
