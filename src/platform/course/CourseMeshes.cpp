#include "course/CourseMeshes.h"

#include <cmath>
#include <vector>

namespace course {

using engine::Vec2;
using engine::Vec3;

namespace {

void tri(render::Mesh& m, Vec3 a, Vec3 b, Vec3 c) {
    Vec3 n = glm::cross(b - a, c - a);
    const float l = glm::length(n);
    n = l > 1e-9f ? n / l : Vec3(0, 1, 0);
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (Vec3 p : {a, b, c}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(Vec2(p.x, p.z));
    }
    for (uint32_t i = 0; i < 3; ++i) m.indices.push_back(base + i);
}

// a, b, c, d counter-clockwise seen from the side the face shows.
void quad(render::Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    tri(m, a, b, c);
    tri(m, a, c, d);
}

// Builds a strip of cross-sections: left/right top edges at each station;
// the underside is `thickness` below.
std::shared_ptr<render::Mesh> strip(const std::vector<Vec3>& left, const std::vector<Vec3>& right,
                                    float thickness) {
    auto m = std::make_shared<render::Mesh>();
    const Vec3 down(0, -thickness, 0);
    const size_t n = left.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3 l0 = left[i], l1 = left[i + 1], r0 = right[i], r1 = right[i + 1];
        quad(*m, l0, l1, r1, r0);                            // top (faces up)
        quad(*m, l0 + down, r0 + down, r1 + down, l1 + down);  // bottom
        quad(*m, l0 + down, l1 + down, l1, l0);               // left side
        quad(*m, r0 + down, r0, r1, r1 + down);               // right side
    }
    quad(*m, left[0] + down, left[0], right[0], right[0] + down);                  // entry end
    quad(*m, left[n - 1] + down, right[n - 1] + down, right[n - 1], left[n - 1]);  // exit end
    return m;
}

}  // namespace

float rampProfile(const std::string& p, float s) {
    if (p == "convex") return 1.f - (1.f - s) * (1.f - s);
    if (p == "smooth") return s * s * (3.f - 2.f * s);
    return s * s;
}

std::shared_ptr<render::Mesh> slabMesh(float width, float length, float rise, float thickness,
                                       int segments, const std::function<float(float)>& profile) {
    std::vector<Vec3> left, right;
    const int n = std::max(1, segments);
    for (int i = 0; i <= n; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(n);
        const float y = profile(s) * rise, z = s * length;
        left.emplace_back(-width * 0.5f, y, z);
        right.emplace_back(width * 0.5f, y, z);
    }
    return strip(left, right, thickness);
}

std::shared_ptr<render::Mesh> bankedTurnMesh(float width, float radius, float angleDeg,
                                             float bankDeg, float thickness, int segments) {
    const float side = angleDeg > 0 ? 1.f : -1.f;  // centre to the right for a right turn
    const Vec3 centre(side * radius, 0, 0);
    const float total = glm::radians(std::fabs(angleDeg));
    // The bank grows from flat at the entry to full mid-turn and back to flat
    // at the exit, so the turn meets flat road without a step.
    const float fullLift = std::tan(glm::radians(bankDeg)) * width * 0.5f;
    std::vector<Vec3> left, right;
    const int n = std::max(2, segments);
    for (int i = 0; i <= n; ++i) {
        const float th = total * static_cast<float>(i) / static_cast<float>(n);
        const float lift = fullLift * std::sin(glm::pi<float>() * static_cast<float>(i) / static_cast<float>(n));
        const Vec3 out(-side * std::cos(th), 0, std::sin(th));  // from the centre outwards
        const Vec3 p = centre + out * radius;
        const Vec3 inner = p - out * (width * 0.5f) - Vec3(0, lift, 0);
        const Vec3 outer = p + out * (width * 0.5f) + Vec3(0, lift, 0);
        // Left is the outside of a right turn.
        if (side > 0) {
            left.push_back(outer);
            right.push_back(inner);
        } else {
            left.push_back(inner);
            right.push_back(outer);
        }
    }
    auto m = strip(left, right, thickness);
    // Texture along the curve: u across the road, v along its centre line.
    for (size_t i = 0; i < m->positions.size(); ++i) {
        const Vec3 d = m->positions[i] - centre;
        const float r = std::sqrt(d.x * d.x + d.z * d.z);
        const float th = std::atan2(d.z, -side * d.x);  // 0 at the entry, growing along the turn
        const float u = side * (radius - r) / width, v = th * radius / width;
        m->uvs[i] = std::fabs(m->normals[i].y) > 0.5f ? Vec2(u, v) : Vec2(v, m->positions[i].y / width);
    }
    return m;
}

void roadUvs(render::Mesh& mesh, float width) {
    const float k = 1.f / std::max(width, 0.01f);
    mesh.uvs.resize(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3 p = mesh.positions[i];
        const Vec3 n = i < mesh.normals.size() ? glm::abs(mesh.normals[i]) : Vec3(0, 1, 0);
        if (n.y >= n.x && n.y >= n.z)
            mesh.uvs[i] = Vec2(p.x, p.z) * k;
        else if (n.x >= n.z)
            mesh.uvs[i] = Vec2(p.z, p.y) * k;
        else
            mesh.uvs[i] = Vec2(p.x, p.y) * k;
    }
}

Vec3 bankedTurnExit(float radius, float angleDeg) {
    const float side = angleDeg > 0 ? 1.f : -1.f;
    const float th = glm::radians(std::fabs(angleDeg));
    return Vec3(side * radius, 0, 0) + Vec3(-side * std::cos(th), 0, std::sin(th)) * radius;
}

}  // namespace course
