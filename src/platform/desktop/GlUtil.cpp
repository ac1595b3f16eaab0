#include "desktop/GlUtil.h"

#include <cstring>
#include <spdlog/spdlog.h>
#include <vector>

namespace desktop {

namespace {
GLuint compile(const char* name, GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        spdlog::error("gl: {} {} shader: {}", name, type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                      log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The ride's vignette, worked into every pixel the cameras draw instead of a
// blended full-window pass over them (which cost llvmpipe more than the whole
// 3D scene). Clear in the middle, darkest in the window's corners.
// Levels without it compile it out (a fifth of a pixel's cost).
const char* const kVignetteFn = R"(
float vignette() {
  vec2 f = gl_FragCoord.xy * uVignette.yz - 1.0;
  return 1.0 - uVignette.x * smoothstep(0.45, 1.0, length(f) * 0.70710678);
})";
const char* const kNoVignetteFn = R"(
float vignette() { return 1.0; })";
}  // namespace

std::string withVignette(std::string src, bool vignette) {
    const std::string key = "VIGNETTE_FN";
    src.replace(src.find(key), key.size(), vignette ? kVignetteFn : kNoVignetteFn);
    return src;
}

GLuint buildProgram(const char* name, const char* vs, const char* fs) {
    GLuint v = compile(name, GL_VERTEX_SHADER, vs), f = compile(name, GL_FRAGMENT_SHADER, fs);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        spdlog::error("gl: {} program: {}", name, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLint Program::loc(const char* uniform) const {
    if (locationsOf_ != id) {
        locations_.clear();
        locationsOf_ = id;
    }
    for (const Cached& c : locations_)
        if (c.name == uniform) return c.location;
    for (Cached& c : locations_)
        if (std::strcmp(c.name, uniform) == 0) {
            c.name = uniform;  // a copy of the text at another address
            return c.location;
        }
    const GLint l = glGetUniformLocation(id, uniform);
    locations_.push_back({uniform, l});
    return l;
}

void meshVertexLayout() {
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
}

}  // namespace desktop
