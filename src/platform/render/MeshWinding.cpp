#include "render/MeshWinding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "render/Mesh.h"

namespace render {

namespace {

// +1 or -1 when every part of the mesh is closed and wound the same way, else 0.
int closedWinding(const Mesh& m, const engine::Vec3& lo, const engine::Vec3& hi) {
    // Weld vertices that share a place (seams repeat them with other normals or uvs).
    const engine::Vec3 size = hi - lo;
    const float eps = std::max({size.x, size.y, size.z, 1e-6f}) * 1e-5f;
    struct KeyHash {
        size_t operator()(const std::array<int64_t, 3>& k) const {
            return static_cast<size_t>(k[0] * 73856093 ^ k[1] * 19349663 ^ k[2] * 83492791);
        }
    };
    std::unordered_map<std::array<int64_t, 3>, uint32_t, KeyHash> weld;
    std::vector<uint32_t> id(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const engine::Vec3 q = (m.positions[i] - lo) / eps;
        const std::array<int64_t, 3> k{std::llround(q.x), std::llround(q.y), std::llround(q.z)};
        id[i] = weld.emplace(k, static_cast<uint32_t>(weld.size())).first->second;
    }
    // Every edge a->b must be met once the other way, b->a.
    std::unordered_map<uint64_t, int> edges;
    std::vector<uint32_t> parent(weld.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto root = [&](uint32_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t v[3] = {id[m.indices[t]], id[m.indices[t + 1]], id[m.indices[t + 2]]};
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;  // no area
        for (int e = 0; e < 3; ++e) {
            const uint32_t a = v[e], b = v[(e + 1) % 3];
            edges[(uint64_t{a} << 32) | b] += 1;
            parent[root(a)] = root(b);
        }
    }
    if (edges.empty()) return 0;
    for (const auto& [k, n] : edges) {
        const auto back = edges.find((k << 32) | (k >> 32));
        if (back == edges.end() || back->second != n) return 0;
    }
    // A closed part's signed volume is the same from any origin.
    std::unordered_map<uint32_t, double> volume;
    const engine::Vec3 c = (lo + hi) * 0.5f;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const engine::Vec3 a = m.positions[m.indices[t]] - c, b = m.positions[m.indices[t + 1]] - c,
                        d = m.positions[m.indices[t + 2]] - c;
        volume[root(id[m.indices[t]])] += glm::dot(a, glm::cross(b, d));
    }
    int sign = 0;
    for (const auto& [part, v] : volume) {
        const int s = v > 0 ? 1 : v < 0 ? -1 : 0;
        if (s == 0 || (sign != 0 && s != sign)) return 0;
        sign = s;
    }
    return sign;
}

}  // namespace

int meshWinding(const Mesh& m) {
    if (m.positions.empty() || m.indices.size() < 3) return 0;
    engine::Vec3 lo(1e30f), hi(-1e30f);
    for (const engine::Vec3& p : m.positions) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return 0;  // broken data: draw both sides
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    for (uint32_t i : m.indices)
        if (i >= m.positions.size()) return 0;
    // Seen from the centre every triangle turns the same way: wound by that
    // sign (the quick answer for boxes and the like; a closed mesh gives the
    // same by its parts, so they are only looked at when this fails).
    double vol = 0, absVol = 0;
    glm::dvec3 areaSum(0.0);  // a closed surface's faces, as area vectors, add up to nothing
    double area = 0;
    const engine::Vec3 c = (lo + hi) * 0.5f;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const engine::Vec3 a = m.positions[m.indices[t]] - c, b = m.positions[m.indices[t + 1]] - c,
                        d = m.positions[m.indices[t + 2]] - c;
        const double v = glm::dot(a, glm::cross(b, d));
        vol += v;
        absVol += std::fabs(v);
        const glm::dvec3 n = glm::cross(glm::dvec3(b - a), glm::dvec3(d - a));
        areaSum += n;
        area += glm::length(n);
    }
    if (absVol > 0 && std::fabs(vol) > 0.98 * absVol) return vol > 0 ? 1 : -1;
    if (glm::length(areaSum) > 1e-3 * area) return 0;  // open (a plane, a shell): no need to look closer
    return closedWinding(m, lo, hi);
}

}  // namespace render
