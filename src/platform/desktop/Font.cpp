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
    const int W = 1024, H = 1024;
    std::vector<unsigned char> alpha(static_cast<size_t>(W * H));
    const int count = kLast - kFirst + 1;
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, alpha.data(), W, H, 0, 2, nullptr)) return false;
    stbtt_PackSetOversampling(&pc, 1, 1);
    const bool ok = stbtt_PackFontRange(&pc, ttf.data(), 0, kBakePixels, kFirst, count, packed.data());
    stbtt_PackEnd(&pc);
    if (!ok) spdlog::warn("font: not every glyph fitted the atlas");

    const float scale = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    int asc = 0, desc = 0, gap = 0;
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
        g.u0 = static_cast<float>(c.x0) / W;
        g.u1 = static_cast<float>(c.x1) / W;
        // The atlas is uploaded top row first, so v grows downwards here.
        g.v0 = static_cast<float>(c.y0) / H;
        g.v1 = static_cast<float>(c.y1) / H;
        g.advance = c.xadvance;
    }
    std::vector<unsigned char> rgba(static_cast<size_t>(W * H * 4));
    for (size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    texture_ = Textures::upload(rgba.data(), W, H, false, true);
    return true;
}

const Glyph& Font::glyph(uint32_t cp) const {
    if (cp < static_cast<uint32_t>(kFirst) || cp > static_cast<uint32_t>(kLast)) cp = '?';
    return glyphs_[cp - kFirst];
}

}  // namespace desktop
