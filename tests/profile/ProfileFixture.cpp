/*
 * Makes the picture files the profile tests load. Ordinary ones come from an RGBA buffer, usually
 * filled by halves(), and go through stb. writePngClaiming() instead assembles a PNG chunk by
 * chunk, so its header can claim a size its data does not have.
 */
#include "profile/ProfileFixture.h"

#include <array>
#include <fstream>
#include <stb_image_write.h>

namespace profiletest {

void writePicture(const std::filesystem::path& file, int w, int h, const std::vector<unsigned char>& rgba) {
    const bool jpg = file.extension() == ".jpg";
    const int ok = jpg ? stbi_write_jpg(file.c_str(), w, h, 4, rgba.data(), 95)
                       : stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4);
    // ASSERT_NE returns from this function alone; the calling test runs on with the failure
    // recorded.
    ASSERT_NE(ok, 0) << file;
}

std::vector<unsigned char> halves(int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[static_cast<size_t>((y * w + x) * 4)];
            // With an odd width the right side gets the extra column: 5 gives 2 red and 3 blue.
            const bool left = x < w / 2;
            p[0] = left ? 230 : 20;
            p[1] = 30;
            p[2] = left ? 20 : 220;
            p[3] = 255;
        }
    return px;
}

namespace {
uint32_t crc32(const unsigned char* d, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= d[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}
void put32(std::string& s, uint32_t v) {
    // Highest byte first, as PNG requires: 800 becomes 00 00 03 20.
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    // The checksum covers type and data, but not the length.
    std::string td = std::string(type, 4) + data;
    out += td;
    put32(out, crc32(reinterpret_cast<const unsigned char*>(td.data()), td.size()));
}
}  // namespace

void writePngClaiming(const std::filesystem::path& file, unsigned w, unsigned h) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    // The explicit length keeps the zero bytes, which would otherwise end the string.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));  // an empty zlib stream
    chunk(png, "IEND", "");
    std::ofstream(file, std::ios::binary) << png;
}

}  // namespace profiletest
