#pragma once
// The look of a course's world: a theme file under assets/themes/ (its
// README describes the format). It names the skies a ride may get, the sun,
// the fog, the materials that dress the course's pieces, the ground or water
// far below the course, and the props that stand around it. Reading a theme
// never builds anything; a bad file gives an error naming the file and the
// JSON path, and the course keeps its plain look.
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "render/Material.h"

namespace engine {
class Assets;
}

namespace course {

// One kind of prop scattered around the course.
struct PropSpec {
    std::string shape;                        // a prop shape (CourseProps.h)
    std::vector<render::Material> materials;  // one per part of the shape
    float density = 0.f;       // props per 1000 m^2 where the density is whole
    float minDistance = 12.f;  // from the road's edge, metres
    float fullDistance = 80.f; // from here on the density is whole (it ramps up from minDistance)
    float maxDistance = 400.f; // none further out
    engine::Vec2 scale{1.f, 1.f};  // uniform scale, drawn between the two
    // "ground": stands on the ground; "road": beside the road at its height
    // (street lights), spaced `spacing` metres apart on both sides.
    std::string placement = "ground";
    float spacing = 30.f;
    bool castShadows = true;
};

struct Theme {
    std::string file;  // asset path, for messages
    std::string name;
    std::vector<render::Material> skies;  // the variants a ride picks from
    // The sun (the scene's directional light), pointing along `sunRotation`
    // (Euler degrees, as the light's object is turned).
    engine::Color sunColor{1.f, 0.96f, 0.9f, 1.f};
    engine::Vec3 sunRotation{50.f, 35.f, 0.f};
    float sunIntensity = 1.f;
    float ambient = 0.4f;
    engine::Color ambientSky{0.98f, 1.06f, 1.2f, 1.f}, ambientGround{0.39f, 0.35f, 0.32f, 1.f};
    // Fog: its colour (alpha 0: the sky's horizon) and the distance at which
    // it is about half-way (0: from the camera's far plane).
    engine::Color fogColor{0.f, 0.f, 0.f, 0.f};
    float fogDistance = 0.f;
    // Course materials by role: "road", "ramp", "kicker", "rail", "wall",
    // "anchor", and "finish" for the finish line.
    std::map<std::string, render::Material, std::less<>> materials;
    // The big surface far under the course, `groundDepth` metres below the
    // bottom of the catch volume; its texture repeats every `groundTile` metres.
    render::Material ground;
    bool hasGround = false;
    float groundDepth = 2.f;
    float groundTile = 8.f;
    std::vector<PropSpec> props;
    bool finishStands = true;  // crowd stands beside the finish
    render::Material standMaterial, crowdMaterial;
    uint32_t seed = 1;  // mixed with the course's name

    // Reads and checks a theme; null and an error naming the file and the
    // JSON path on bad data.
    static std::shared_ptr<Theme> parse(const nlohmann::json& j, const std::string& file, std::string& error);
    static std::shared_ptr<Theme> loadFrom(engine::Assets&, const std::filesystem::path& file, std::string& error);
};

// The asset path of a theme by name ("canyon" -> "themes/canyon.json"); empty
// when the name is not a plain word.
std::string themePath(std::string_view name);

}  // namespace course
