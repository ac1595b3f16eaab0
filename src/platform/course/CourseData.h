#pragma once
// A course file, read and checked (assets/courses/README.md describes the
// format). Loading never builds anything: a file with bad data gives an
// error that names the file and the piece, and nothing else happens.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "render/Material.h"

namespace engine {
class Assets;
}

namespace course {

enum class PieceKind {
    Platform, Ramp, CurvedRamp, Kicker, Gap, Wall, Rail, BankedTurn,
    Anchor, Zone, Checkpoint, Finish, Catch, Spawn,
};
const char* kindName(PieceKind k);

struct Piece {
    PieceKind kind = PieceKind::Platform;
    std::string name;
    size_t index = 0;  // place in the file's "pieces"
    engine::Vec3 position{0.f};
    engine::Vec3 rotation{0.f};  // Euler degrees
    std::string tag;             // empty: the default for its kind
    bool active = true;
    render::Material material;
    // Where the material came from: the name of an entry of the file's
    // "materials", or empty (with materialInline: written in the piece; else
    // the kind's default). A course theme dresses all but inline ones.
    std::string materialName;
    bool materialInline = false;
    // Shape parameters (those of its kind; see the README).
    engine::Vec3 size{0.f};   // platform, wall, zone, checkpoint, finish, catch, anchor
    float width = 0.f, length = 0.f, height = 0.f, thickness = 0.5f;
    std::string profile = "concave";  // curved ramp: concave, convex or smooth
    float radius = 0.f, angle = 0.f, bank = 0.f;
    int segments = 12;
    bool kinematic = true;  // anchor with a size: a kinematic body that scripts may move
    bool solid = true;      // anchor: false makes its box a trigger
    std::optional<engine::Vec3> offset;  // anchor: its box's centre; default half its height up
    std::string parent;     // an earlier piece this one hangs from (moves with it)
    // Checkpoint flags.
    bool save = false, popup = false;
    std::string arrow, block, way;  // names of other pieces
    nlohmann::json components = nlohmann::json::array();  // scene-file component entries
};

struct CourseData {
    std::string file;  // asset path, for messages
    std::string name;
    std::string theme;  // names assets/themes/<theme>.json; empty: the plain look
    float par = 0.f;    // par time in seconds; 0: none
    std::vector<Piece> pieces;
    const Piece* spawn() const;
    const Piece* find(std::string_view name) const;

    // Reads and checks a course file; null and an error naming the file and
    // the piece on bad data. Component type names are checked against
    // `registry` when one is given.
    static std::shared_ptr<CourseData> parse(const nlohmann::json& j, const std::string& file,
                                             std::string& error);
    static std::shared_ptr<CourseData> loadFrom(engine::Assets&, const std::filesystem::path& file,
                                                std::string& error);
};

}  // namespace course
