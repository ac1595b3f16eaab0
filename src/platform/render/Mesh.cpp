/*
 * Builds simple shapes as indexed triangles and merges meshes into one. Positions, normals and uvs
 * grow in step, one entry each per vertex, and triangles run counter-clockwise seen from outside.
 * Flat faces go through quad and tri, which give each face vertices of its own so that its edges
 * stay hard; the sphere and the cylinder's side use radial normals to look round. Code that adds
 * to a mesh already holding vertices notes their number first and shifts its indices by it.
 */
#include "render/Mesh.h"

#include <cmath>

namespace render {

using engine::Vec2;
using engine::Vec3;

// The other mesh must not be this one, since its arrays are read while these grow.
void Mesh::append(const Mesh& o, const glm::mat4& m) {
    const uint32_t base = static_cast<uint32_t>(positions.size());
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling; m
    // must be invertible for it.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (size_t i = 0; i < o.positions.size(); ++i) {
        positions.push_back(Vec3(m * engine::Vec4(o.positions[i], 1.f)));
        // Missing normals and uvs are filled in, so the three arrays keep the same length and
        // later indices still match.
        normals.push_back(i < o.normals.size() ? glm::normalize(nm * o.normals[i]) : Vec3(0, 1, 0));
        uvs.push_back(i < o.uvs.size() ? o.uvs[i] : Vec2(0));
    }
    for (uint32_t idx : o.indices) indices.push_back(base + idx);
}

namespace {
void quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvScale = Vec2(1)) {
    // a, b, c, d counter-clockwise seen from outside.
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (Vec3 p : {a, b, c, d}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    m.uvs.push_back(Vec2(0, 0));
    m.uvs.push_back(Vec2(uvScale.x, 0));
    m.uvs.push_back(Vec2(uvScale.x, uvScale.y));
    m.uvs.push_back(Vec2(0, uvScale.y));
    // Two triangles share the diagonal from a to c; with base 8 they are 8, 9, 10 and 8, 10, 11.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}
void tri(Mesh& m, Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (Vec3 p : {a, b, c}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    m.uvs.push_back(Vec2(0, 0));
    m.uvs.push_back(Vec2(1, 0));
    m.uvs.push_back(Vec2(0, 1));
    for (uint32_t i : {0u, 1u, 2u}) m.indices.push_back(base + i);
}
}  // namespace

std::shared_ptr<Mesh> Mesh::box(const Vec3& s) {
    auto m = std::make_shared<Mesh>();
    // Corners 0 to 3 lie at -Z and 4 to 7 at +Z in the same order. The uvs run to each face's
    // size: a box 4 wide and 2 high has u from 0 to 4 and v from 0 to 2 on its +Z face.
    const Vec3 h = s * 0.5f;
    const Vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                       {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    quad(*m, p[4], p[5], p[6], p[7], Vec2(s.x, s.y));  // +Z
    quad(*m, p[1], p[0], p[3], p[2], Vec2(s.x, s.y));  // -Z
    quad(*m, p[5], p[1], p[2], p[6], Vec2(s.z, s.y));  // +X
    quad(*m, p[0], p[4], p[7], p[3], Vec2(s.z, s.y));  // -X
    quad(*m, p[7], p[6], p[2], p[3], Vec2(s.x, s.z));  // +Y
    quad(*m, p[0], p[1], p[5], p[4], Vec2(s.x, s.z));  // -Y
    return m;
}

std::shared_ptr<Mesh> Mesh::sphere(float r, int seg, int rings) {
    auto m = std::make_shared<Mesh>();
    for (int y = 0; y <= rings; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(rings);
        const float th = v * glm::pi<float>();
        // Goes one step past the last segment: the seam needs two vertices at the same place, one
        // with u = 0 and one with u = 1. With 16 segments a row has 17 vertices.
        for (int x = 0; x <= seg; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(seg);
            const float ph = u * glm::two_pi<float>();
            const Vec3 n(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
            m->positions.push_back(n * r);
            m->normals.push_back(n);
            m->uvs.push_back(Vec2(u, 1.f - v));
        }
    }
    const uint32_t row = static_cast<uint32_t>(seg + 1);
    for (uint32_t y = 0; y < static_cast<uint32_t>(rings); ++y)
        for (uint32_t x = 0; x < static_cast<uint32_t>(seg); ++x) {
            // a is on the upper row and b straight below it: with rows of 17, y = 1 and x = 2 give
            // a = 19 and b = 36.
            const uint32_t a = y * row + x, b = a + row;
            for (uint32_t i : {a, a + 1, b, a + 1, b + 1, b}) m->indices.push_back(i);
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(float r, float hgt, int seg) {
    auto m = std::make_shared<Mesh>();
    const float h = hgt * 0.5f;
    for (int i = 0; i < seg; ++i) {
        const float a0 = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(seg);
        const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / static_cast<float>(seg);
        const Vec3 p0(std::cos(a0) * r, 0, std::sin(a0) * r), p1(std::cos(a1) * r, 0, std::sin(a1) * r);
        // Side, with smooth normals.
        const uint32_t base = static_cast<uint32_t>(m->positions.size());
        for (Vec3 p : {p0 + Vec3(0, -h, 0), p1 + Vec3(0, -h, 0), p1 + Vec3(0, h, 0), p0 + Vec3(0, h, 0)}) {
            m->positions.push_back(p);
            // Points straight out from the axis, so neighbouring segments agree along their shared
            // edge although each has its own vertices.
            m->normals.push_back(glm::normalize(Vec3(p.x, 0, p.z)));
        }
        const float u0 = static_cast<float>(i) / static_cast<float>(seg), u1 = static_cast<float>(i + 1) / static_cast<float>(seg);
        m->uvs.insert(m->uvs.end(), {Vec2(u0, 0), Vec2(u1, 0), Vec2(u1, 1), Vec2(u0, 1)});
        // The four corners above run clockwise seen from outside, so the order is turned round
        // here to face outwards.
        for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) m->indices.push_back(base + k);
        // The caps have vertices apart from the side's, which keeps the rim sharp. p1 comes before
        // p0 on top and after it below, so that one faces up and the other down.
        tri(*m, Vec3(0, h, 0), p1 + Vec3(0, h, 0), p0 + Vec3(0, h, 0));
        tri(*m, Vec3(0, -h, 0), p0 + Vec3(0, -h, 0), p1 + Vec3(0, -h, 0));
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::wedge(float w, float h, float l) {
    auto m = std::make_shared<Mesh>();
    const float x = w * 0.5f;
    // The low edge lies at z = 0 and the base at y = 0; only the width is centred on the origin.
    const Vec3 a(-x, 0, 0), b(x, 0, 0), c(x, 0, l), d(-x, 0, l), e(x, h, l), f(-x, h, l);
    quad(*m, a, f, e, b, Vec2(w, l));  // the slope (faces up and back)
    quad(*m, a, b, c, d, Vec2(w, l));  // bottom
    quad(*m, e, f, d, c, Vec2(w, h));  // back wall
    tri(*m, b, e, c);                  // sides
    tri(*m, a, d, f);
    return m;
}

}  // namespace render
