/*
 * Parses the scene file as plain JSON and walks its object tree depth first until a spawner
 * component turns up, then counts its two lists. Failures come back as an empty result.
 */
#include "gameplay/RideLists.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace {
std::optional<RideLists> findSpawner(const nlohmann::json& objects, int depth) {
    // The depth limit bounds the recursion on a deeply nested file.
    if (!objects.is_array() || depth > 64) return std::nullopt;
    for (const auto& o : objects) {
        if (!o.is_object()) continue;
        if (auto comps = o.find("components"); comps != o.end() && comps->is_array())
            for (const auto& c : *comps) {
                if (!c.is_object() || c.value("type", "") != "ChangePlayerInGamePlayTest") continue;
                const auto f = c.find("fields");
                // This ends only the current list of objects; a caller higher up goes on to its
                // next object.
                if (f == c.end() || !f->is_object()) return std::nullopt;
                RideLists r;
                // A missing list leaves its count at 0.
                if (auto p = f->find("Players"); p != f->end() && p->is_array())
                    r.bikes = static_cast<int>(p->size());
                if (auto l = f->find("Levels"); l != f->end() && l->is_array())
                    r.courses = static_cast<int>(l->size());
                return r;
            }
        if (auto kids = o.find("children"); kids != o.end())
            if (auto r = findSpawner(*kids, depth + 1)) return r;
    }
    return std::nullopt;
}
}  // namespace

std::optional<RideLists> readRideLists(const std::filesystem::path& assetsDir) {
    std::ifstream in(assetsDir / "scenes" / "GamePlay.json");
    if (!in) return std::nullopt;
    // With exceptions off, malformed text yields a discarded value, which fails the object check
    // below.
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!scene.is_object()) return std::nullopt;
    const auto objects = scene.find("objects");
    return objects == scene.end() ? std::nullopt : findSpawner(*objects, 0);
}
