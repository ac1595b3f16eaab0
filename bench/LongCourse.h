#pragma once
// A bench fixture, not a career course: course 3 laid end to end `copies`
// times, each copy starting where the one before reaches its finish (its last
// stretch past the finish, the finish itself and the spawn are left out of
// all but the last and the first copy). Pieces of copy k > 0 are named
// "<name>_k". Ten copies make a course ten times course 3's length, laid
// about the origin so it stays within the 10 km a course file may reach.
// Course 3's drift-out lies past its finish, so in the game the bike keeps
// the drift approach's higher speed from the first copy on and rides the
// chain in about 300 s rather than ten times course 3's 62 s.
//
// longCourseAssets() makes an assets folder for the game itself: links to
// every entry of the built-in folder, with "courses/course1.json" (level 0)
// replaced by the long course, so
//   stuntbike --headless --autopilot --course 0 --assets-dir DIR
// rides it.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

namespace bench {

inline nlohmann::json chainCourse(const nlohmann::json& course, int copies) {
    using nlohmann::json;
    const json& pieces = course.at("pieces");
    // Where the finish is: the next copy starts there, its first road
    // 6 m behind its spawn lying on the end of the road before it.
    size_t finishAt = pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].value("type", "") == "finish") finishAt = i;
    if (finishAt == pieces.size()) return course;
    const json& finish = pieces[finishAt];
    auto vec = [](const json& j, const char* key) {
        if (!j.contains(key)) return engine::Vec3(0.f);
        const json& a = j.at(key);
        return engine::Vec3(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
    };
    const engine::Vec3 finishPos = vec(finish, "position");
    const float finishYaw = vec(finish, "rotation").y;

    json out = course;
    out["name"] = course.value("name", std::string("Course")) + " x" + std::to_string(copies);
    json all = json::array();
    // Centred on the course's origin, so a long chain stays within the
    // 10 km a course file may reach.
    const engine::Vec3 step = finishPos + engine::quatFromEuler(engine::Vec3(0.f, finishYaw, 0.f)) *
                                              engine::Vec3(0.f, 0.f, 6.f);
    engine::Vec3 origin = finishYaw == 0.f ? -step * (float(copies) * 0.5f) : engine::Vec3(0.f);
    float yaw = 0.f;
    for (int k = 0; k < copies; ++k) {
        const bool first = k == 0, last = k == copies - 1;
        const std::string suffix = first ? "" : "_" + std::to_string(k);
        const engine::Quat turn = engine::quatFromEuler(engine::Vec3(0.f, yaw, 0.f));
        for (size_t i = 0; i < pieces.size(); ++i) {
            json p = pieces[i];
            const std::string type = p.value("type", "");
            if (!first && type == "spawn") continue;
            if (!last && i >= finishAt) continue;  // the finish and what lies past it
            p["name"] = p.value("name", std::string()) + suffix;
            for (const char* ref : {"arrow", "block", "way"})
                if (p.contains(ref) && p[ref].is_string() && !p[ref].get<std::string>().empty())
                    p[ref] = p[ref].get<std::string>() + suffix;
            const engine::Vec3 at = origin + turn * vec(p, "position");
            p["position"] = {at.x, at.y, at.z};
            engine::Vec3 r = vec(p, "rotation");
            r.y = std::fmod(r.y + yaw, 360.f);
            p["rotation"] = {r.x, r.y, r.z};
            all.push_back(std::move(p));
        }
        origin = origin + turn * step;
        yaw = std::fmod(yaw + finishYaw, 360.f);
    }
    out["pieces"] = std::move(all);
    return out;
}

// Course 3 ten times over, from the built-in assets.
inline nlohmann::json longCourse(const std::filesystem::path& assets, int copies = 10) {
    std::ifstream in(assets / "courses" / "course3.json");
    return chainCourse(nlohmann::json::parse(in), copies);
}

inline bool longCourseAssets(const std::filesystem::path& assets, const std::filesystem::path& dir,
                             int copies = 10) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir / "courses", ec);
    // A folder left by another checkout may hold links into assets that are
    // gone or differ: every link is made again to this build's assets.
    auto link = [&](const fs::path& from, const fs::path& to, bool directory) {
        if (fs::is_symlink(fs::symlink_status(to, ec))) fs::remove(to, ec);
        if (fs::exists(fs::symlink_status(to, ec))) return;
        if (directory) fs::create_directory_symlink(from, to, ec);
        else fs::create_symlink(from, to, ec);
    };
    for (const auto& e : fs::directory_iterator(assets, ec))
        if (e.path().filename() != "courses") link(e.path(), dir / e.path().filename(), true);
    for (const auto& e : fs::directory_iterator(assets / "courses", ec))
        if (e.path().filename() != "course1.json") link(e.path(), dir / "courses" / e.path().filename(), false);
    std::ofstream out(dir / "courses" / "course1.json");
    out << longCourse(assets, copies).dump(1);
    return bool(out);
}

}  // namespace bench
