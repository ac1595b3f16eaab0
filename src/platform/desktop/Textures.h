#pragma once
// GL textures by name, made once and kept:
//   "checker", "arrows", "stripes", "grid", "noise"   generated surface patterns
//   "shape:circle", "shape:rounded", "shape:triangle", "shape:ring"  white UI shapes
//   any other name: a PNG/JPG under the assets folders, or a file path
// A name that cannot be loaded logs once and gives the 1x1 white texture.
#include <glad/gl.h>
#include <map>
#include <string>

namespace engine {
class Assets;
}

namespace desktop {

struct Texture {
    GLuint id = 0;
    int width = 1, height = 1;
};

class Textures {
public:
    explicit Textures(engine::Assets& assets) : assets_(assets) {}
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    const Texture& get(const std::string& name);
    const Texture& white();
    static GLuint upload(const unsigned char* rgba, int w, int h, bool repeat, bool mipmaps);

private:
    engine::Assets& assets_;
    std::map<std::string, Texture> cache_;
};

}  // namespace desktop
