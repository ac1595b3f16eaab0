#pragma once
// GL textures by name, made once and kept:
//   "checker", "arrows", "stripes", "grid", "noise"   generated surface patterns
//   "shape:circle", "shape:rounded", "shape:triangle", "shape:ring"  white UI shapes
//   "mem:..."  a picture made at run time (engine::Assets::putImage); looked
//              up at every use and uploaded again when it was replaced
//   any other name: a PNG/JPG under the assets folders, or a file path
// A name that cannot be loaded logs once and gives the 1x1 white texture.
#include <glad/gl.h>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Assets;
struct PixelImage;
}

namespace desktop {

struct Texture {
    GLuint id = 0;
    int width = 1, height = 1;
    const void* source = nullptr;  // "mem:" pictures: the picture it was made from
    bool mipmapped = false;        // a pattern or file with its mip levels (follows setTrilinear)
};

class Textures {
public:
    explicit Textures(engine::Assets& assets) : assets_(assets) {}
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    const Texture& get(const std::string& name);
    const Texture& white();
    // Deletes a texture that is no longer drawn (it is made again if asked
    // for later); the white texture and unknown names are left alone.
    void release(const std::string& name);
    // `channels` 4: RGBA bytes; 1: a coverage mask, sampled as white with
    // that alpha (a quarter of the memory).
    static GLuint upload(const unsigned char* pixels, int w, int h, bool repeat, bool mipmaps, int channels = 4);
    // The same into an existing texture, replacing its levels.
    static void uploadInto(GLuint id, const unsigned char* pixels, int w, int h, bool repeat, bool mipmaps,
                           int channels = 4);
    // Whether the mipmapped patterns and files blend their two nearest mip
    // levels (smooth, two look-ups) or read the nearest level only (a sharper
    // step where the level changes, about a third less work per look-up on
    // a software rasteriser). Applies to the loaded textures and later ones.
    void setTrilinear(bool on);

private:
    const Texture& memoryImage(const std::string& name);
    engine::Assets& assets_;
    bool trilinear_ = true;
    std::map<std::string, Texture> cache_;
    std::map<std::string, std::weak_ptr<const engine::PixelImage>> kept_;  // "mem:" pictures uploaded
};

}  // namespace desktop
