// The smooth shapes of render::Mesh: lathe, torus, tube, capsule, ellipsoid,
// rounded box and wheel rim. Most are surfaces of revolution made by one
// helper; a tube is a lathe turned onto its two end points.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "render/Mesh.h"

namespace render {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kPi = glm::pi<float>();

// Turns profile points (radius, y) with their profile normals about Y.
// Triangles are wound outwards for a profile that runs counter-clockwise in
// the (radius, y) plane (bottom to top on the outside).
void revolve(Mesh& m, const std::vector<Vec2>& pts, const std::vector<Vec2>& nrm, const std::vector<float>& v,
             int segments) {
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    const int s = std::max(segments, 3);
    for (size_t i = 0; i < pts.size(); ++i)
        for (int j = 0; j <= s; ++j) {
            const float u = static_cast<float>(j) / static_cast<float>(s);
            const float a = u * glm::two_pi<float>();
            const float c = std::cos(a), sn = std::sin(a);
            m.positions.push_back(Vec3(pts[i].x * c, pts[i].y, pts[i].x * sn));
            m.normals.push_back(glm::normalize(Vec3(nrm[i].x * c, nrm[i].y, nrm[i].x * sn)));
            m.uvs.push_back(Vec2(u, v[i]));
        }
    const uint32_t row = static_cast<uint32_t>(s + 1);
    for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
        if (glm::length(pts[i + 1] - pts[i]) < 1e-7f) continue;  // a crease: no band between the copies
        for (uint32_t j = 0; j < static_cast<uint32_t>(s); ++j) {
            const uint32_t a = base + i * row + j, b = a + 1, c = a + row, d = c + 1;
            for (uint32_t k : {a, c, b, b, c, d}) m.indices.push_back(k);
        }
    }
}

// Profile normals from the profile's own direction: smooth at each point,
// one-sided next to a repeated point (a crease) and at the ends; straight
// along the axis where the profile touches it.
std::vector<Vec2> profileNormals(const std::vector<Vec2>& p) {
    const size_t n = p.size();
    std::vector<Vec2> out(n);
    auto same = [&](size_t a, size_t b) { return glm::length(p[a] - p[b]) < 1e-7f; };
    for (size_t i = 0; i < n; ++i) {
        const bool creaseBefore = i > 0 && same(i, i - 1), creaseAfter = i + 1 < n && same(i, i + 1);
        Vec2 t(0.f);
        if (i + 1 < n && !creaseAfter) t += glm::normalize(p[i + 1] - p[i]);
        if (i > 0 && !creaseBefore) t += glm::normalize(p[i] - p[i - 1]);
        if (glm::length(t) < 1e-7f) t = Vec2(0, 1);
        Vec2 nn = glm::normalize(Vec2(t.y, -t.x));
        if (p[i].x <= 1e-7f && (i == 0 || i + 1 == n)) nn = Vec2(0.f, t.x >= 0.f ? -1.f : 1.f);
        out[i] = nn;
    }
    return out;
}

std::vector<float> arcLengths(const std::vector<Vec2>& p) {
    std::vector<float> v(p.size(), 0.f);
    for (size_t i = 1; i < p.size(); ++i) v[i] = v[i - 1] + glm::length(p[i] - p[i - 1]);
    const float total = v.empty() ? 0.f : v.back();
    if (total > 0.f)
        for (float& x : v) x /= total;
    return v;
}

void latheInto(Mesh& m, const std::vector<Vec2>& profile, int segments) {
    if (profile.size() < 2) return;
    revolve(m, profile, profileNormals(profile), arcLengths(profile), segments);
}

// The rotation that takes +Y onto `dir` (unit).
engine::Quat fromY(const Vec3& dir) {
    const Vec3 y(0, 1, 0);
    const float d = glm::dot(y, dir);
    if (d > 0.99999f) return engine::Quat(1, 0, 0, 0);
    if (d < -0.99999f) return glm::angleAxis(kPi, Vec3(1, 0, 0));
    return glm::angleAxis(std::acos(std::clamp(d, -1.f, 1.f)), glm::normalize(glm::cross(y, dir)));
}

// A closed tube along +Y from 0 to `len`, round at both ends.
std::vector<Vec2> tubeProfile(float len, float r0, float r1, int capSteps) {
    std::vector<Vec2> p;
    for (int i = 0; i <= capSteps; ++i) {
        const float a = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(capSteps);
        p.push_back(Vec2(r0 * std::sin(a), -r0 * std::cos(a)));
    }
    for (int i = 0; i <= capSteps; ++i) {
        const float a = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(capSteps);
        const Vec2 q(r1 * std::cos(a), len + r1 * std::sin(a));
        if (glm::length(q - p.back()) > 1e-6f) p.push_back(q);
    }
    p.back().x = 0.f;
    return p;
}

}  // namespace

std::pair<Vec3, Vec3> Mesh::bounds() const {
    if (positions.empty()) return {Vec3(0), Vec3(0)};
    Vec3 lo = positions[0], hi = positions[0];
    for (const Vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo, hi};
}

std::shared_ptr<Mesh> Mesh::lathe(const std::vector<Vec2>& profile, int segments) {
    auto m = std::make_shared<Mesh>();
    latheInto(*m, profile, segments);
    return m;
}

std::shared_ptr<Mesh> Mesh::torus(float radius, float tube, int segments, int sides) {
    auto m = std::make_shared<Mesh>();
    const int k = std::max(sides, 3);
    std::vector<Vec2> pts, nrm;
    std::vector<float> v;
    for (int i = 0; i <= k; ++i) {
        // From the bottom, outwards first: counter-clockwise in (radius, y).
        const float a = -0.5f * kPi + glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(k);
        const Vec2 n(std::cos(a), std::sin(a));
        pts.push_back(Vec2(radius, 0.f) + n * tube);
        nrm.push_back(n);
        v.push_back(static_cast<float>(i) / static_cast<float>(k));
    }
    revolve(*m, pts, nrm, v, segments);
    return m;
}

std::shared_ptr<Mesh> Mesh::tube(const Vec3& from, const Vec3& to, float r0, float r1, int segments) {
    auto m = std::make_shared<Mesh>();
    const Vec3 d = to - from;
    const float len = glm::length(d);
    Mesh local;
    latheInto(local, tubeProfile(len, r0, r1, std::max(2, segments / 4)), segments);
    const glm::mat4 xf = glm::translate(glm::mat4(1.f), from) *
                         glm::mat4_cast(fromY(len > 1e-7f ? d / len : Vec3(0, 1, 0)));
    m->append(local, xf);
    return m;
}

std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments) {
    const float half = std::max(0.f, height * 0.5f - radius);
    return tube(Vec3(0, -half, 0), Vec3(0, half, 0), radius, radius, segments);
}

std::shared_ptr<Mesh> Mesh::ellipsoid(const Vec3& radii, int segments, int rings) {
    auto m = sphere(1.f, segments, rings);
    for (size_t i = 0; i < m->positions.size(); ++i) {
        m->normals[i] = glm::normalize(m->positions[i] / radii);
        m->positions[i] *= radii;
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::roundedBox(const Vec3& size, float radius, int steps) {
    auto m = std::make_shared<Mesh>();
    const Vec3 h = size * 0.5f;
    const float r = std::clamp(radius, 0.f, std::min({h.x, h.y, h.z}));
    const Vec3 inner = h - Vec3(r);
    const int st = r > 0.f ? std::max(steps, 1) : 0;
    // Samples along one axis of a face: the flat middle and, at each side,
    // the rounded edge at even angles up to 45 degrees (the other face takes
    // the rest).
    auto samples = [&](float ih) {
        std::vector<float> s;
        for (int i = st; i >= 1; --i)
            s.push_back(-ih - r * std::tan(0.25f * kPi * static_cast<float>(i) / static_cast<float>(st)));
        s.push_back(-ih);
        if (ih > 1e-6f) s.push_back(ih);
        for (int i = 1; i <= st; ++i)
            s.push_back(ih + r * std::tan(0.25f * kPi * static_cast<float>(i) / static_cast<float>(st)));
        return s;
    };
    struct Face {
        Vec3 n, right, up;
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    auto along = [](const Vec3& axis, const Vec3& v) { return std::fabs(glm::dot(axis, v)); };
    for (const Face& f : faces) {
        const float hr = along(f.right, h), hu = along(f.up, h), hn = along(f.n, h);
        const std::vector<float> sa = samples(along(f.right, inner)), sb = samples(along(f.up, inner));
        const uint32_t base = static_cast<uint32_t>(m->positions.size());
        for (float b : sb)
            for (float a : sa) {
                const Vec3 q = f.n * hn + f.right * a + f.up * b;
                const Vec3 c = glm::clamp(q, -inner, inner);
                const Vec3 off = q - c;
                const Vec3 n = glm::length(off) > 1e-7f ? glm::normalize(off) : f.n;
                m->positions.push_back(c + n * r);
                m->normals.push_back(n);
                m->uvs.push_back(Vec2((a + hr) / (2.f * hr), (b + hu) / (2.f * hu)));
            }
        const uint32_t w = static_cast<uint32_t>(sa.size());
        for (uint32_t j = 0; j + 1 < sb.size(); ++j)
            for (uint32_t i = 0; i + 1 < w; ++i) {
                const uint32_t a = base + j * w + i, b = a + 1, c = a + w + 1, d = a + w;
                for (uint32_t k : {a, b, c, a, c, d}) m->indices.push_back(k);
            }
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::rim(float radius, float width, float hubRadius, int spokes, int segments) {
    auto m = std::make_shared<Mesh>();
    const float t = std::min(radius * 0.14f, std::max(radius - hubRadius, 0.f) * 0.4f);  // the lip's depth
    const float w = width * 0.5f;
    const float in = radius - t;
    // The lip: a ring with a squared section (repeated points are creases).
    latheInto(*m,
              {{in, -w}, {in, -w}, {radius, -w}, {radius, -w}, {radius, w}, {radius, w}, {in, w}, {in, w},
               {in, -w}},
              segments);
    // The hub: a short closed drum.
    const float hw = std::max(w * 1.3f, hubRadius * 0.8f);
    latheInto(*m, {{0, -hw}, {hubRadius, -hw}, {hubRadius, -hw}, {hubRadius, hw}, {hubRadius, hw}, {0, hw}},
              std::max(8, segments / 2));
    if (spokes <= 0) {
        // A solid disc between hub and lip.
        const float dw = w * 0.35f;
        latheInto(*m, {{0, -dw}, {in + t * 0.3f, -dw}, {in + t * 0.3f, -dw}, {in + t * 0.3f, dw},
                       {in + t * 0.3f, dw}, {0, dw}},
                  segments);
        return m;
    }
    // Wire spokes laced from both sides of the hub; few spokes are cast arms.
    const bool cast = spokes <= 8;
    const float sr = cast ? std::max(0.01f, radius * 0.06f) : std::max(0.003f, radius * 0.012f);
    for (int i = 0; i < spokes; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(spokes);
        const Vec3 dir(std::cos(a), 0.f, std::sin(a));
        const float side = cast ? 0.f : ((i % 2) ? 1.f : -1.f) * hw * 0.7f;
        const Vec3 from = dir * (hubRadius * 0.8f) + Vec3(0, side, 0), to = dir * (in + t * 0.3f);
        if (cast) {
            m->append(*tube(from, to, sr * 1.4f, sr, 8));
        } else {
            // A wire is a pixel or two wide on screen: a square bar reads the
            // same as a round one at a fifth of the triangles, and its ends
            // are buried in the hub and the lip.
            const Vec3 d = to - from;
            const float len = glm::length(d);
            const glm::mat4 xf = glm::translate(glm::mat4(1.f), from + d * 0.5f) *
                                 glm::mat4_cast(fromY(len > 1e-7f ? d / len : Vec3(0, 1, 0)));
            m->append(*box(Vec3(2.f * sr, len, 2.f * sr)), xf);
        }
    }
    return m;
}

}  // namespace render
