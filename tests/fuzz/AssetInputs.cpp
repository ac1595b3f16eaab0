/*
 * Collects the game's JSON data files as fuzz seeds and runs a given text through the reader for
 * its kind. seedFiles sorts files into kinds by their folder; feed writes a text into the
 * harness's assets folder, loads it from there and, for scenes, templates and courses, builds its
 * objects between beginConstruction and abandonConstruction. Each result is folded into one
 * string: empty when all went well, otherwise the reason.
 */
#include "fuzz/AssetInputs.h"

#include <algorithm>
#include <fstream>

#include "course/CourseBuilder.h"
#include "course/CourseData.h"
#include "engine/Assets.h"
#include "engine/LoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/SceneManager.h"

namespace fuzzsupport {

namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

std::vector<Seed> seedFiles(const fs::path& assetsDir) {
    std::vector<Seed> out;
    for (const auto& e : fs::recursive_directory_iterator(assetsDir)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        const std::string rel = fs::relative(e.path(), assetsDir).generic_string();
        Kind k;
        // Tested before the scenes/ prefix, which this path matches too; the other way round the
        // build list would be taken for a scene.
        if (rel == "scenes/build.json") k = Kind::BuildList;
        else if (rel.rfind("scenes/", 0) == 0) k = Kind::Scene;
        else if (rel.rfind("templates/", 0) == 0) k = Kind::Template;
        else if (rel.rfind("courses/", 0) == 0) k = Kind::Course;
        else continue;
        std::ifstream in(e.path(), std::ios::binary);
        out.push_back({k, rel, std::string(std::istreambuf_iterator<char>(in), {})});
    }
    // In name order, so that a seed gives the same inputs on every machine.
    std::sort(out.begin(), out.end(), [](const Seed& a, const Seed& b) { return a.name < b.name; });
    return out;
}

// Each input gets a new name, so that the asset cache (which keeps the game's
// templates and pictures between inputs) never hands back an old one.
std::string feed(engine::testing::Harness& h, const fs::path& dir, Kind kind, const std::string& text, uint64_t n) {
    engine::World& w = h.world();
    // Input 0 clears as well. The unedited seeds are all fed as number 0 and share the name
    // fuzz/0.json, so without this a later seed could get an earlier one's cached result.
    if (n % 256 == 0) w.assets().clear();
    const std::string rel = "fuzz/" + std::to_string(n) + ".json";
    // Deletes the input on each way out, exceptions included. The error_code form keeps the
    // destructor from throwing during unwinding, and a build list, which writes no file here, is
    // no problem.
    struct Remove {
        fs::path p;
        ~Remove() {
            std::error_code ec;
            fs::remove(p, ec);
        }
    } remove{dir / rel};
    std::string err;
    switch (kind) {
        case Kind::BuildList: {
            // loadBuildList takes no path, so the text replaces the copied build list and stays
            // until the next input of this kind.
            write(dir / "scenes" / "build.json", text);
            engine::Scenes scenes(w);
            if (!scenes.loadBuildList(err)) return err.empty() ? "(no reason)" : err;
            return "";
        }
        case Kind::Scene: {
            write(dir / rel, text);
            auto scene = w.assets().load<engine::SceneFile>(rel, err);
            if (!scene) return err.empty() ? "(no reason)" : err;
            w.beginConstruction();
            try {
                engine::SceneLoader::buildScene(w, scene->root, scene->file);
            } catch (const engine::LoadError& e) {
                // Only LoadError counts as a clean failure; other exception types go on to the
                // caller.
                err = e.what();
                if (err.empty()) err = "(no reason)";
            }
            w.abandonConstruction();
            return err;
        }
        case Kind::Template: {
            write(dir / rel, text);
            auto t = w.assets().load<engine::Template>(rel, err);
            if (!t) return err.empty() ? "(no reason)" : err;
            w.beginConstruction();
            if (!engine::SceneLoader::instantiate(w, *t, nullptr, err) && err.empty()) err = "(no reason)";
            w.abandonConstruction();
            return err;
        }
        case Kind::Course: {
            write(dir / rel, text);
            auto data = w.assets().load<course::CourseData>(rel, err);
            if (!data) return err.empty() ? "(no reason)" : err;
            w.beginConstruction();
            if (!course::BuildCourse(w, data, nullptr, err) && err.empty()) err = "(no reason)";
            w.abandonConstruction();
            return err;
        }
    }
    return "";
}

}  // namespace fuzzsupport
