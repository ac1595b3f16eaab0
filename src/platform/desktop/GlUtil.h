#pragma once
// Small OpenGL helpers: shader programs and uniform setters.
#include <glad/gl.h>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace desktop {

// Compiles and links a program; logs and returns 0 on failure.
GLuint buildProgram(const char* name, const char* vertexSrc, const char* fragmentSrc);

// `src` (a fragment shader that declares `uniform vec3 uVignette`: strength,
// 2 / viewport width, 2 / viewport height) with its "VIGNETTE_FN" replaced by
// `float vignette()`: the darkening towards the corners, or 1 without it.
std::string withVignette(std::string src, bool vignette);

// The vertex layout of the scene's meshes, for the bound vertex array and
// buffer: position (attribute 0), normal (1) and uv (2), 8 floats a vertex.
void meshVertexLayout();

struct Program {
    GLuint id = 0;
    // A uniform's location, looked up once per name (the driver's look-up
    // parses and hashes the name: dear at hundreds of settings a frame).
    // Names are matched by pointer first, then by text.
    GLint loc(const char* uniform) const;
    void set(const char* u, const glm::mat4& m) const { glUniformMatrix4fv(loc(u), 1, GL_FALSE, &m[0][0]); }
    void set(const char* u, const glm::mat3& m) const { glUniformMatrix3fv(loc(u), 1, GL_FALSE, &m[0][0]); }
    void set(const char* u, const glm::vec4& v) const { glUniform4fv(loc(u), 1, &v[0]); }
    void set(const char* u, const glm::vec3& v) const { glUniform3fv(loc(u), 1, &v[0]); }
    void set(const char* u, const glm::vec2& v) const { glUniform2fv(loc(u), 1, &v[0]); }
    void set(const char* u, float f) const { glUniform1f(loc(u), f); }
    void seti(const char* u, int i) const { glUniform1i(loc(u), i); }

private:
    struct Cached {
        const char* name;
        GLint location;
    };
    mutable std::vector<Cached> locations_;
    mutable GLuint locationsOf_ = 0;  // the program the cache was filled from
};

}  // namespace desktop
