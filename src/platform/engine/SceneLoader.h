#pragma once
// Builds objects from scene files and templates.
//
// A scene file:
//   { "objects": [ OBJECT, ... ] }
// An OBJECT:
//   { "name": "Canvas", "tag": "Untagged", "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//     "components": [ { "type": "Image", "enabled": true, "fields": { "color": [0, 0, 0, 1] } } ],
//     "children": [ OBJECT, ... ] }
// or an instance of a template, with the same keys as overrides and additions:
//   { "template": "templates/diamond.json", "name": "Diamond1", "position": [0, 1, 5] }
// Object references in fields are paths of names: from a root of the scene
// ("Canvas/Pause/Resume"), or inside a template from its root ("." is the root).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"

namespace engine {

class World;
class GameObject;
class Transform;
struct Template;

class SceneLoader {
public:
    // Builds every object of the file, not yet woken (the caller wraps it
    // in World::beginConstruction/endConstruction). Throws LoadError.
    static void buildScene(World& world, const nlohmann::json& scene, const std::string& file);

    // Builds and wakes one template instance; null and `error` on bad data.
    static GameObject* instantiate(World& world, const Template& t, Transform* parent,
                                   std::string& error, const Vec3* position = nullptr,
                                   const Quat* rotation = nullptr);
};

}  // namespace engine
