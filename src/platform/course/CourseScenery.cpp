/*
 * Turns a course's pieces into a flat list of road segments and places a theme's props around
 * them. planScenery takes the list roadSegments built, works out the road's extent, then goes
 * through the props with the largest footprint first. Street lights step along the segments;
 * scattered props get one random candidate per density cell, which must pass the distance limits,
 * a thinning chance and a test against the props already standing. Distances come from a coarse
 * grid and, near a limit, from RoadIndex. The random streams depend on the theme's seed, the
 * course name, the prop's index and the cell.
 */
#include "course/CourseScenery.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "course/CourseMeshes.h"
#include "course/CourseProps.h"

namespace course {

using engine::Vec2;
using engine::Vec3;

namespace {

// splitmix64: small, fast and the same everywhere.
struct Rng {
    uint64_t s;
    // The state moves on by a constant and the output is scrambled from it, so a state of 0 is a
    // valid start.
    uint64_t next() {
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // The top 24 bits over 2^24: a float holds each such number exactly, so the result is at least
    // 0 and stays below 1.
    float value() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    float range(float a, float b) { return a + (b - a) * value(); }
};

// The order of the arguments matters: a is multiplied before b is xored in. Calls are nested to
// fold more than two values into one seed.
uint64_t mix(uint64_t a, uint64_t b) {
    Rng r{a * 0x100000001b3ull ^ b};
    return r.next();
}

// Xor, then multiply, byte by byte. std::hash would not do here: its results may differ between
// standard libraries, and the scenery with them.
uint64_t nameHash(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Kinds outside this list neither start nor end a jump in roadSegments: a wall between two
// platforms leaves the flight line running from platform to platform.
bool isRoad(PieceKind k) {
    return k == PieceKind::Platform || k == PieceKind::Ramp || k == PieceKind::CurvedRamp ||
           k == PieceKind::Kicker || k == PieceKind::BankedTurn;
}

float smooth01(float e0, float e1, float x) {
    // Equal or reversed edges become a hard step at e0, which also avoids dividing by zero.
    if (e1 <= e0) return x >= e0 ? 1.f : 0.f;
    const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

}  // namespace

std::vector<RoadSegment> roadSegments(const CourseData& data) {
    std::vector<RoadSegment> out;
    bool haveLast = false;
    Vec3 lastEnd(0.f);
    float lastHalf = 0.f;
    for (const Piece& p : data.pieces) {
        const glm::quat q = engine::quatFromEuler(p.rotation);
        auto at = [&](Vec3 local) { return p.position + q * local; };
        std::vector<RoadSegment> segs;
        switch (p.kind) {
            case PieceKind::Platform: segs.push_back({at(Vec3(0)), at(Vec3(0, 0, p.size.z)), p.size.x * 0.5f}); break;
            case PieceKind::Ramp:
            case PieceKind::CurvedRamp:
            case PieceKind::Kicker:
                segs.push_back({at(Vec3(0)), at(Vec3(0, p.height, p.length)), p.width * 0.5f});
                break;
            case PieceKind::BankedTurn: {
                // The turn becomes at least four straight chords. Each end is worked out from the
                // turn's start, not from the chord before, so errors do not add up: 90 degrees in
                // 4 parts ends at 22.5, 45, 67.5 and 90.
                const int n = std::max(4, p.segments);
                Vec3 prev = at(Vec3(0));
                for (int i = 1; i <= n; ++i) {
                    const Vec3 e = at(bankedTurnExit(p.radius, p.angle * static_cast<float>(i) / static_cast<float>(n)));
                    segs.push_back({prev, e, p.width * 0.5f});
                    prev = e;
                }
                break;
            }
            // Walls and rails count 1 m wider on each side than they are, which keeps props off
            // them too.
            case PieceKind::Wall: segs.push_back({at(Vec3(0)), at(Vec3(0, 0, p.size.z)), p.size.x * 0.5f + 1.f}); break;
            case PieceKind::Rail: segs.push_back({at(Vec3(0)), at(Vec3(0, 0, p.length)), p.thickness * 0.5f + 1.f}); break;
            case PieceKind::Anchor:
                // An anchor without a width adds no segment. Otherwise the segment is centred on
                // the piece, and the larger of width and height counts: 4 by 6 gives a half width
                // of 4.
                if (p.size.x > 0.f)
                    segs.push_back({at(Vec3(0, 0, -p.size.z * 0.5f)), at(Vec3(0, 0, p.size.z * 0.5f)),
                                    std::max(p.size.x, p.size.y) * 0.5f + 1.f});
                break;
            // Spawn and finish are segments of no length, which segmentDistance treats as discs of
            // the given half width.
            case PieceKind::Spawn: segs.push_back({p.position, p.position, 4.f}); break;
            case PieceKind::Finish: segs.push_back({p.position, p.position, p.size.x * 0.5f + 2.f}); break;
            default: break;
        }
        if (isRoad(p.kind) && !segs.empty()) {
            // The line the bike flies along from the last piece to this one.
            if (haveLast && glm::length(segs.front().a - lastEnd) > 0.5f)
                out.push_back({lastEnd, segs.front().a, std::max(lastHalf, segs.front().halfWidth), true});
            // Updated by road pieces alone and after the jump was added, so the next jump starts
            // where this piece ends. The jump goes into the list ahead of this piece's own
            // segments.
            haveLast = true;
            lastEnd = segs.back().b;
            lastHalf = segs.back().halfWidth;
        }
        out.insert(out.end(), segs.begin(), segs.end());
    }
    return out;
}

namespace {

// Distance from q to a segment's edge from above, and where along it.
inline float segmentDistance(const RoadSegment& s, const Vec2& q, float& t) {
    const Vec2 a(s.a.x, s.a.z), b(s.b.x, s.b.z), ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Clamping t rounds the ends off: past an end, the distance is to the end point. A segment
    // with no length keeps t at 0 instead of dividing by zero. With a half width of 6, a point 9 m
    // from the centre line gives 3, one 2 m from it gives -4.
    t = len2 > 1e-6f ? std::clamp(glm::dot(q - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(q - (a + ab * t)) - s.halfWidth;
}

// The road's segments filed in 32 m squares seen from above, so the distance
// to the road looks at the squares around a point ring by ring and stops once
// nothing further out can be nearer. The answer is distanceToRoad's to the
// bit (on a tie, the segment first in order), in time that does not grow
// with the course's length.
class RoadIndex {
public:
    // Keeps a reference to the road, so the list must outlive the index and stay unchanged.
    // Segments are filed by the box round their centre line, without their width; maxHalf_ makes
    // up for that in distance().
    explicit RoadIndex(const std::vector<RoadSegment>& road) : road_(road) {
        lo_ = Vec2(1e30f);
        Vec2 hi(-1e30f);
        for (const RoadSegment& s : road) {
            lo_ = glm::min(lo_, glm::min(Vec2(s.a.x, s.a.z), Vec2(s.b.x, s.b.z)));
            hi = glm::max(hi, glm::max(Vec2(s.a.x, s.a.z), Vec2(s.b.x, s.b.z)));
            maxHalf_ = std::max(maxHalf_, s.halfWidth);
        }
        // Leaves cells_ empty, and distance() then answers 1e30 with a road height of 0, as
        // distanceToRoad does.
        if (road.empty()) return;
        w_ = cellOf(hi.x, lo_.x) + 1;
        h_ = cellOf(hi.y, lo_.y) + 1;
        cells_.resize(static_cast<size_t>(w_) * static_cast<size_t>(h_));
        for (size_t i = 0; i < road.size(); ++i) {
            const RoadSegment& s = road[i];
            const int x0 = cellOf(std::min(s.a.x, s.b.x), lo_.x), x1 = cellOf(std::max(s.a.x, s.b.x), lo_.x);
            const int z0 = cellOf(std::min(s.a.z, s.b.z), lo_.y), z1 = cellOf(std::max(s.a.z, s.b.z), lo_.y);
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) cells_[index(x, z)].push_back(i);
        }
    }

    float distance(const Vec3& p, float* roadY) const {
        const Vec2 q(p.x, p.z);
        float best = 1e30f, y = 0.f;
        size_t bestAt = road_.size();
        const auto look = [&](int x, int z) {
            for (size_t i : cells_[index(x, z)]) {
                float t = 0.f;
                const float d = segmentDistance(road_[i], q, t);
                // A segment filed in several squares is met more than once and in no fixed order.
                // Preferring the lower index on a tie gives the segment that distanceToRoad's
                // plain scan would keep.
                if (d < best || (d == best && i < bestAt)) {
                    best = d;
                    bestAt = i;
                    y = road_[i].a.y + (road_[i].b.y - road_[i].a.y) * t;
                }
            }
        };
        if (!cells_.empty()) {
            // The point may lie outside the grid, so cx and cz can be negative or too large. The
            // first ring is then the one that reaches the grid: with cx = -2, ring 2 touches
            // column 0.
            const int cx = cellOf(q.x, lo_.x), cz = cellOf(q.y, lo_.y);
            // Rings nearer than the grid hold nothing.
            for (int r = std::max({0, -cx, cx - (w_ - 1), -cz, cz - (h_ - 1)});; ++r) {
                const int x0 = std::max(cx - r, 0), x1 = std::min(cx + r, w_ - 1);
                // The ring's two rows, corners included. At r = 0 both are the same square, and
                // the r > 0 test keeps it from being looked at twice.
                for (int x = x0; x <= x1; ++x) {
                    if (cz - r >= 0) look(x, cz - r);
                    if (r > 0 && cz + r < h_) look(x, cz + r);
                }
                // The ring's two columns, without the corners the rows have covered.
                for (int z = std::max(cz - r + 1, 0); z <= std::min(cz + r - 1, h_ - 1); ++z) {
                    if (cx - r >= 0) look(cx - r, z);
                    if (r > 0 && cx + r < w_) look(cx + r, z);
                }
                // Whatever is not looked at yet lies more than r squares away.
                const bool all = cx - r <= 0 && cz - r <= 0 && cx + r >= w_ - 1 && cz + r >= h_ - 1;
                // Centre lines not met yet are at least r squares away, and their edges at most
                // maxHalf_ nearer. With r = 1 and a widest half width of 6, the search ends once
                // best is below 26. The first test ends it when the ring has covered the whole
                // grid.
                if (all || best < static_cast<float>(r) * kCell - maxHalf_) break;
            }
        }
        if (roadY) *roadY = y;
        return best;
    }

private:
    static constexpr float kCell = 32.f;
    // Rounds down rather than towards zero, so a point just below lo falls in cell -1 and not in
    // cell 0.
    static int cellOf(float v, float lo) { return static_cast<int>(std::floor((v - lo) / kCell)); }
    size_t index(int x, int z) const { return static_cast<size_t>(z) * static_cast<size_t>(w_) + static_cast<size_t>(x); }

    const std::vector<RoadSegment>& road_;
    Vec2 lo_{0.f};
    float maxHalf_ = 0.f;
    int w_ = 0, h_ = 0;
    std::vector<std::vector<size_t>> cells_;
};

}  // namespace

// Looks at each segment in turn; the strict comparison keeps the first of equally near ones, which
// RoadIndex has to match. An empty road gives 1e30 and a height of 0.
float distanceToRoad(const std::vector<RoadSegment>& road, const Vec3& p, float* roadY) {
    float best = 1e30f, y = 0.f;
    const Vec2 q(p.x, p.z);
    for (const RoadSegment& s : road) {
        float t = 0.f;
        const float d = segmentDistance(s, q, t);
        if (d < best) {
            best = d;
            y = s.a.y + (s.b.y - s.a.y) * t;
        }
    }
    if (roadY) *roadY = y;
    return best;
}

SceneryPlan planScenery(const Theme& theme, const std::vector<RoadSegment>& road, float catchBottom,
                        const std::string& courseName) {
    SceneryPlan plan;
    // Set before the early return, so a course without road still gets its ground height.
    plan.groundY = catchBottom - theme.groundDepth;
    if (road.empty()) return plan;
    Vec3 lo(1e30f), hi(-1e30f);
    for (const RoadSegment& s : road)
        for (const Vec3& p : {s.a, s.b}) {
            // The half width is added on all three axes, so the extent is also taller than the
            // road itself.
            lo = glm::min(lo, p - Vec3(s.halfWidth));
            hi = glm::max(hi, p + Vec3(s.halfWidth));
        }
    plan.min = lo;
    plan.max = hi;
    const RoadIndex index(road);
    const auto roadDistance = [&index](const Vec3& p, float* roadY = nullptr) { return index.distance(p, roadY); };
    const uint64_t seed = mix(theme.seed, nameHash(courseName));

    // Big props claim their ground first; a hash grid of what stands keeps
    // props from growing through each other.
    std::vector<size_t> order(theme.props.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorted by the footprint at the largest scale. The sort is stable, so props of equal size
    // keep the theme's order and the plan stays repeatable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return propShape(theme.props[a].shape).radius * theme.props[a].scale.y >
               propShape(theme.props[b].shape).radius * theme.props[b].scale.y;
    });
    // Each prop is listed in every cell its footprint touches, so a new one
    // only looks in the cells of its own.
    constexpr float kCell = 16.f;
    std::unordered_map<uint64_t, std::vector<std::pair<Vec2, float>>> taken;
    // Both halves pass through uint32_t: a negative z would otherwise spread its sign bits over
    // the half that holds x.
    auto cellKey = [](int x, int z) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    };
    // Calls `each` for the cells under the square round the circle, and stops with false as soon
    // as one call returns false.
    auto cells = [&](Vec2 c, float r, const std::function<bool(uint64_t)>& each) {
        const int x0 = static_cast<int>(std::floor((c.x - r) / kCell)), x1 = static_cast<int>(std::floor((c.x + r) / kCell));
        const int z0 = static_cast<int>(std::floor((c.y - r) / kCell)), z1 = static_cast<int>(std::floor((c.y + r) / kCell));
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z)
                if (!each(cellKey(x, z))) return false;
        return true;
    };
    // Footprints may overlap a little: two props of radius 4 need 6 m between centres, not 8. The
    // 0.75 must be the same here, in the length test and in take, or two props that collide might
    // share no cell.
    auto free = [&](Vec2 c, float r) {
        return cells(c, r * 0.75f, [&](uint64_t k) {
            auto it = taken.find(k);
            if (it == taken.end()) return true;
            for (auto& [o, orad] : it->second)
                if (glm::length(o - c) < (r + orad) * 0.75f) return false;
            return true;
        });
    };
    auto take = [&](Vec2 c, float r) {
        cells(c, r * 0.75f, [&](uint64_t k) {
            taken[k].emplace_back(c, r);
            return true;
        });
    };

    // The distance to the road on a coarse grid over the whole area: a prop's
    // distance is at most half a cell's diagonal from its cell's, so only
    // props near a limit need the exact distance. Past every prop's reach
    // (and the slack) any distance rules a prop out alike, so the grid holds
    // the exact one only within it.
    float reachAll = 0.f;
    for (const PropSpec& spec : theme.props)
        reachAll = std::max(reachAll, spec.maxDistance + propShape(spec.shape).radius * spec.scale.y);
    // Half the diagonal of a 12 m square is 8.485 m; the factor is rounded up, so the slack of
    // 8.486 covers it.
    constexpr float kGrid = 12.f, kSlack = kGrid * 0.7072f;
    // Starts one cell before the furthest reach, and the 3 extra cells pad the far side. An extent
    // of 100 m and a reach of 50 give 17 + 3 = 20 cells, 240 m for a span of 200.
    const Vec2 g0(lo.x - reachAll - kGrid, lo.z - reachAll - kGrid);
    const int gw = static_cast<int>(std::ceil((hi.x - lo.x + 2.f * reachAll) / kGrid)) + 3;
    const int gh = static_cast<int>(std::ceil((hi.z - lo.z + 2.f * reachAll) / kGrid)) + 3;
    // Each segment marks the cells within reach of it, so a cell's value is
    // exact wherever it could matter.
    std::vector<float> grid(static_cast<size_t>(gw) * static_cast<size_t>(gh), 1e30f);
    const float range = reachAll + kSlack + 1.f;
    for (const RoadSegment& s : road) {
        // Distances are measured from the road's edge, so the half width comes on top of the
        // range.
        const float pad = range + s.halfWidth;
        const auto first = [&](float v, float o, int n) {
            return std::clamp(static_cast<int>(std::floor((v - o) / kGrid)), 0, n - 1);
        };
        const int x0 = first(std::min(s.a.x, s.b.x) - pad, g0.x, gw), x1 = first(std::max(s.a.x, s.b.x) + pad, g0.x, gw);
        const int z0 = first(std::min(s.a.z, s.b.z) - pad, g0.y, gh), z1 = first(std::max(s.a.z, s.b.z) + pad, g0.y, gh);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                float t = 0.f;
                const Vec2 c(g0.x + (static_cast<float>(x) + 0.5f) * kGrid, g0.y + (static_cast<float>(z) + 0.5f) * kGrid);
                float& cellDistance = grid[static_cast<size_t>(z) * static_cast<size_t>(gw) + static_cast<size_t>(x)];
                cellDistance = std::min(cellDistance, segmentDistance(s, c, t));
            }
    }
    // Density cells can overhang the grid, so a candidate may lie outside it; the clamp gives it
    // the value of the nearest edge cell.
    auto coarse = [&](Vec2 c) {
        const int x = std::clamp(static_cast<int>((c.x - g0.x) / kGrid), 0, gw - 1);
        const int z = std::clamp(static_cast<int>((c.y - g0.y) / kGrid), 0, gh - 1);
        return grid[static_cast<size_t>(z) * static_cast<size_t>(gw) + static_cast<size_t>(x)];
    };

    for (size_t si : order) {
        const PropSpec& spec = theme.props[si];
        const PropShape& shape = propShape(spec.shape);
        // An unknown shape places nothing. Further down, the variant is picked modulo the count,
        // which must not be 0.
        if (shape.variants.empty()) continue;
        const size_t variants = shape.variants.size();
        if (spec.placement == "road") {
            // Rows on both sides of every stretch of road, `spacing` apart.
            for (size_t k = 0; k < road.size(); ++k) {
                const RoadSegment& s = road[k];
                // Lights are not set along a jump, though roadDistance still counts jumps, so they
                // stay clear of its line.
                if (s.jump) continue;
                const Vec2 a(s.a.x, s.a.z), b(s.b.x, s.b.z);
                const float len = glm::length(b - a);
                // Also passes over segments of no length, which would divide by zero below.
                if (len < spec.spacing * 0.5f) continue;
                const Vec2 dir = (b - a) / len, side(dir.y, -dir.x);
                // Half a spacing in from the start: 100 m of road at a spacing of 30 gets pairs at
                // 15, 45 and 75.
                for (float t = spec.spacing * 0.5f; t < len; t += spec.spacing)
                    for (float sgn : {-1.f, 1.f}) {
                        const Vec2 c = a + dir * t + side * (sgn * (s.halfWidth + spec.minDistance));
                        float ry = 0.f;
                        // Drops a light that would stand too near another stretch. Its own segment
                        // gives just about minDistance, and the 0.05 allows for rounding.
                        if (roadDistance(Vec3(c.x, 0.f, c.y), &ry) < spec.minDistance - 0.05f) continue;
                        PropPlacement pl;
                        pl.spec = si;
                        pl.position = Vec3(c.x, plan.groundY, c.y);
                        // Turns the light to face the road; yaw is measured from +z towards +x.
                        pl.yaw = glm::degrees(std::atan2(-sgn * side.x, -sgn * side.y));
                        pl.scale = spec.scale.x;
                        // The lamp hangs 6 m times the scale above the road, whatever the ground's
                        // depth: road at 5, ground at -20 and scale 1 give 31.
                        pl.height = ry + 6.f * spec.scale.x - plan.groundY;
                        plan.props.push_back(pl);
                    }
            }
            continue;
        }
        if (spec.density <= 0.f) continue;
        // The side of a square that holds one candidate at this density per 1000 square metres: a
        // density of 10 gives 10 m.
        const float cell = std::sqrt(1000.f / spec.density);
        const float reach = spec.maxDistance + shape.radius * spec.scale.y;
        const int x0 = static_cast<int>(std::floor((lo.x - reach) / cell)), x1 = static_cast<int>(std::ceil((hi.x + reach) / cell));
        const int z0 = static_cast<int>(std::floor((lo.z - reach) / cell)), z1 = static_cast<int>(std::ceil((hi.z + reach) / cell));
        for (int ix = x0; ix < x1; ++ix)
            for (int iz = z0; iz < z1; ++iz) {
                // Each cell has its own stream, so a candidate's draws do not depend on what
                // happened in other cells. Adding or moving a draw below changes the scenery of
                // existing courses.
                Rng r{mix(mix(seed, si * 0x9e37u + 1u), (static_cast<uint64_t>(static_cast<uint32_t>(ix)) << 32) |
                                                            static_cast<uint32_t>(iz))};
                const Vec2 c((static_cast<float>(ix) + r.value()) * cell, (static_cast<float>(iz) + r.value()) * cell);
                const float scale = r.range(spec.scale.x, spec.scale.y);
                const float rad = shape.radius * scale;
                float d = coarse(c) - rad;
                // d runs from the road's edge to the prop's edge and may be off by kSlack. With
                // limits of 10 and 100, a coarse d of 1 is dropped at once, 50 is accepted as it
                // is, and 15 is measured exactly.
                if (d + kSlack < spec.minDistance || d - kSlack > spec.maxDistance) continue;
                if (d - kSlack < spec.minDistance || d + kSlack > spec.maxDistance)
                    d = roadDistance(Vec3(c.x, 0.f, c.y)) - rad;  // near a limit: exactly
                if (d < spec.minDistance || d > spec.maxDistance) continue;
                // Keeps about 10% of candidates at minDistance, 55% halfway to fullDistance and
                // all from there on.
                if (r.value() > 0.1f + 0.9f * smooth01(spec.minDistance, spec.fullDistance, d)) continue;
                // Tested last, so only props that are really placed claim ground.
                if (!free(c, rad)) continue;
                take(c, rad);
                PropPlacement pl;
                pl.spec = si;
                pl.variant = static_cast<size_t>(r.next() % variants);
                pl.position = Vec3(c.x, plan.groundY, c.y);
                pl.yaw = r.range(0.f, 360.f);
                pl.scale = scale;
                plan.props.push_back(pl);
            }
    }
    return plan;
}

}  // namespace course
