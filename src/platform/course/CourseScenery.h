#pragma once
// Where a theme's props go around a course: scattered on the ground with a
// fixed seed (the theme's, mixed with the course's name), never on the road
// or the lines the bike jumps along, sparse beside the road and denser
// further out; street lights in rows beside the road. Worked out from the
// course's geometry alone, so the same course and theme give the same scenery.
#include <cstdint>
#include <string>
#include <vector>

#include "course/CourseData.h"
#include "course/Theme.h"
#include "engine/Math.h"

namespace course {

// A stretch of road (or a jump between two pieces) seen from above: the bike
// may be anywhere within `halfWidth` of the segment from a to b.
struct RoadSegment {
    engine::Vec3 a{0.f}, b{0.f};
    float halfWidth = 6.f;
    bool jump = false;  // a flight between two pieces, not road
};

// The road's centre line, piece by piece in file order, with the jumps
// between one piece's end and the next one's start.
std::vector<RoadSegment> roadSegments(const CourseData& data);

// Horizontal distance from p to the road's edge (negative on it), and the
// road's height at the nearest point.
float distanceToRoad(const std::vector<RoadSegment>& road, const engine::Vec3& p, float* roadY = nullptr);

struct PropPlacement {
    size_t spec = 0;     // index into the theme's props
    size_t variant = 0;  // of the prop's shape
    engine::Vec3 position{0.f};  // where it stands (course space)
    float yaw = 0.f;     // degrees
    float scale = 1.f;
    float height = 0.f;  // street lights: from the ground up to the lamp
};

struct SceneryPlan {
    float groundY = 0.f;  // height of the ground (or water) surface
    engine::Vec3 min{0.f}, max{0.f};  // the road's extent from above
    std::vector<PropPlacement> props;
};

// Plans the scenery. `catchBottom` is the lowest point of the catch volume;
// the ground lies the theme's groundDepth below it.
SceneryPlan planScenery(const Theme& theme, const std::vector<RoadSegment>& road, float catchBottom,
                        const std::string& courseName);

}  // namespace course
