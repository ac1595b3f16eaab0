/*
 * Reads a course file into a CourseData and refuses anything it does not understand. loadFrom
 * reads the JSON and shortens the path for messages; parse then checks the top-level keys, the
 * named materials and each piece in file order, and lastly the references between pieces. The
 * helpers throw Bad with the part of the JSON path they know, and parse catches it in one place,
 * adds the rest and returns null with a message. Some checks depend on a current engine::World:
 * without one, inline materials stay unread and component types and fields are not looked up.
 */
#include "course/CourseData.h"

#include <map>
#include <set>
#include <spdlog/fmt/fmt.h>
#include <stdexcept>

#include "engine/Assets.h"
#include "engine/LoadContext.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace course {

using engine::Vec3;
using nlohmann::json;

namespace {

// Bad data; `at` is the JSON path below the value being read ("size/1").
struct Bad : std::runtime_error {
    explicit Bad(const std::string& what, std::string where = {})
        : std::runtime_error(what), at(std::move(where)) {}
    std::string at;
};

const std::map<std::string, PieceKind, std::less<>> kKinds = {
    {"platform", PieceKind::Platform},     {"ramp", PieceKind::Ramp},
    {"curvedRamp", PieceKind::CurvedRamp}, {"kicker", PieceKind::Kicker},
    {"gap", PieceKind::Gap},               {"wall", PieceKind::Wall},
    {"rail", PieceKind::Rail},             {"bankedTurn", PieceKind::BankedTurn},
    {"anchor", PieceKind::Anchor},         {"zone", PieceKind::Zone},
    {"checkpoint", PieceKind::Checkpoint}, {"finish", PieceKind::Finish},
    {"catch", PieceKind::Catch},           {"spawn", PieceKind::Spawn},
};

// Keys every piece may have, and those of each kind.
const std::set<std::string, std::less<>> kCommon = {"type",     "name",       "position", "rotation",
                                                    "tag",      "active",     "material", "components",
                                                    "comment",  "parent"};
// parse() looks a kind up here with at(), so each kind in kKinds needs an entry, even an empty one
// like Spawn's. A key found neither here nor in kCommon is an error in the file.
const std::map<PieceKind, std::set<std::string, std::less<>>> kKeys = {
    {PieceKind::Platform, {"size"}},
    {PieceKind::Ramp, {"width", "length", "height", "thickness"}},
    {PieceKind::CurvedRamp, {"width", "length", "height", "thickness", "profile", "segments"}},
    {PieceKind::Kicker, {"width", "length", "height"}},
    {PieceKind::Gap, {"length"}},
    {PieceKind::Wall, {"size"}},
    {PieceKind::Rail, {"length", "height", "thickness"}},
    {PieceKind::BankedTurn, {"width", "radius", "angle", "bank", "thickness", "segments"}},
    {PieceKind::Anchor, {"size", "kinematic", "solid", "offset"}},
    {PieceKind::Zone, {"size"}},
    {PieceKind::Checkpoint, {"size", "save", "popup", "arrow", "block", "way"}},
    {PieceKind::Finish, {"size"}},
    {PieceKind::Catch, {"size"}},
    {PieceKind::Spawn, {}},
};

// Everything in a course lies within this distance of its origin, and no
// piece is larger: beyond it floats lose the precision a ride needs.
constexpr double kMaxReach = 10000.0;  // metres
constexpr double kMinSize = 0.001;     // metres; smaller is no shape at all
constexpr double kMaxTurn = 360.0;     // degrees, for rotations
// Component entries of a piece nest no deeper than this (their fields are
// plain values and short lists in practice).
constexpr int kMaxComponentDepth = 32;

std::string shown(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    return fmt::format("{}", d);
}

// What a number may be.
enum class Range {
    Size,    // above 0 (at least kMinSize) and at most kMaxReach
    Offset,  // within kMaxReach either way
    Turn,    // within kMaxTurn degrees either way
    Free,    // any finite number; the caller checks more
};

float check(double d, Range r, const std::string& name, const std::string& at) {
    // This comes first because NaN compares false with everything and would slip through the
    // limits below: fabs(NaN) > kMaxReach is false.
    if (!std::isfinite(d)) throw Bad(name + " must be finite, got " + shown(d), at);
    switch (r) {
        case Range::Size:
            // Zero and negative sizes get their own message; 0.0005 passes this test and is
            // refused by the next one, being under 0.001.
            if (!(d > 0.0)) throw Bad(name + " must be above 0, got " + shown(d), at);
            if (d < kMinSize)
                throw Bad(name + " must be at least " + shown(kMinSize) + " m, got " + shown(d), at);
            if (d > kMaxReach)
                throw Bad(name + " must be at most " + shown(kMaxReach) + " m, got " + shown(d), at);
            break;
        case Range::Offset:
            if (std::fabs(d) > kMaxReach)
                throw Bad(name + " must lie within " + shown(kMaxReach) + " m, got " + shown(d), at);
            break;
        case Range::Turn:
            if (std::fabs(d) > kMaxTurn)
                throw Bad(name + " must lie within " + shown(kMaxTurn) + " degrees, got " + shown(d), at);
            break;
        case Range::Free: break;
    }
    return static_cast<float>(d);
}

// Typed access to one JSON object. A missing key gives the default, or an error from need() and
// needVec(); a key that is present with the wrong type throws, so a bad value does not fall back
// to the default in silence.
class Reader {
public:
    Reader(const json& obj) : j_(obj) {}
    bool has(const char* k) const { return j_.contains(k); }
    float num(const char* k, float def, Range r) const {
        // The default is returned unchecked, so it may lie outside the range: 'par' defaults to 0
        // although Range::Size refuses a written 0.
        if (!j_.contains(k)) return def;
        const json& v = j_[k];
        if (!v.is_number()) throw Bad(std::string("'") + k + "' must be a number", k);
        return check(v.get<double>(), r, std::string("'") + k + "'", k);
    }
    float need(const char* k, Range r) const {
        // No path is passed, since there is no such key to point at; the error is reported at the
        // enclosing object.
        if (!j_.contains(k)) throw Bad(std::string("needs '") + k + "'");
        return num(k, 0.f, r);
    }
    int whole(const char* k, int def, int lo, int hi) const {
        if (!j_.contains(k)) return def;
        const json& v = j_[k];
        // 12.0 is refused too, because the JSON library reads it as a floating-point number.
        if (!v.is_number_integer()) throw Bad(std::string("'") + k + "' must be a whole number", k);
        // Whole numbers past the signed range arrive unsigned.
        const bool huge = v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi);
        // A huge value becomes hi + 1 so that the range test refuses it. Read as a signed 64-bit
        // number, 18446744073709551615 would turn into -1; with hi 256 it becomes 257 instead, and
        // the message still prints the value as written.
        const long long i = huge ? hi + 1LL : v.get<long long>();
        if (i < lo || i > hi)
            throw Bad(std::string("'") + k + "' must lie in " + std::to_string(lo) + ".." +
                          std::to_string(hi) + ", got " + v.dump(),
                      k);
        return static_cast<int>(i);
    }
    Vec3 vec(const char* k, Vec3 def, Range r) const {
        if (!j_.contains(k)) return def;
        const json& v = j_[k];
        if (!v.is_array() || v.size() != 3) throw Bad(std::string("'") + k + "' must be [x, y, z]", k);
        Vec3 out;
        for (int i = 0; i < 3; ++i) {
            const std::string at = std::string(k) + "/" + std::to_string(i);
            if (!v[size_t(i)].is_number()) throw Bad(std::string("'") + k + "' must hold numbers", at);
            out[i] = check(v[size_t(i)].get<double>(), r, std::string("'") + k + "'", at);
        }
        return out;
    }
    Vec3 needVec(const char* k, Range r) const {
        if (!j_.contains(k)) throw Bad(std::string("needs '") + k + "'");
        return vec(k, Vec3(0), r);
    }
    std::string str(const char* k, std::string def) const {
        if (!j_.contains(k)) return def;
        if (!j_[k].is_string()) throw Bad(std::string("'") + k + "' must be a string", k);
        return j_[k].get<std::string>();
    }
    bool flag(const char* k, bool def) const {
        if (!j_.contains(k)) return def;
        if (!j_[k].is_boolean()) throw Bad(std::string("'") + k + "' must be true or false", k);
        return j_[k].get<bool>();
    }

private:
    // A reference, not a copy: the JSON object has to outlive the Reader.
    const json& j_;
};

render::Material defaultMaterial(PieceKind k) {
    render::Material m;
    switch (k) {
        case PieceKind::Platform: m.color = {0.33f, 0.35f, 0.38f, 1}; break;
        case PieceKind::Ramp:
        case PieceKind::CurvedRamp:
        case PieceKind::BankedTurn: m.color = {0.42f, 0.40f, 0.36f, 1}; break;
        case PieceKind::Kicker: m.color = {0.85f, 0.55f, 0.1f, 1}; break;
        case PieceKind::Wall: m.color = {0.6f, 0.6f, 0.62f, 1}; break;
        case PieceKind::Rail: m.color = {0.85f, 0.1f, 0.1f, 1}; break;
        case PieceKind::Anchor: m.color = {0.2f, 0.45f, 0.8f, 1}; break;
        default: m.color = {1, 1, 1, 0.25f}; break;
    }
    return m;
}

// A string picks a material from `named` and returns a copy; anything else goes to the material
// codec. For the course's own "materials" parse() passes an empty map and lets only objects
// through, so those cannot refer to one another.
render::Material readMaterial(const json& v, const std::map<std::string, render::Material>& named,
                              const std::string& file) {
    if (v.is_string()) {
        auto it = named.find(v.get<std::string>());
        if (it == named.end()) throw Bad("no material named '" + v.get<std::string>() + "'");
        return it->second;
    }
    render::Material m;
    // The codec needs a LoadContext, which needs a world; without one the inline value stays
    // unread and a default-constructed Material is returned.
    if (!engine::World::hasCurrent()) return m;
    engine::LoadContext ctx(engine::World::current(), file);
    try {
        engine::FieldCodec<render::Material>::read(v, m, ctx);
    } catch (const engine::LoadError& e) {
        // "file: /inner/path: reason" -> the reason, and the path below the material.
        std::string what = e.what();
        // Traced for file a.json and "a.json: /color/0: bad": the prefix goes, leaving "/color/0:
        // bad"; the cut falls at 8, so the reason is "bad" and the path "color/0". A path of "/"
        // means the material itself and becomes empty.
        if (what.rfind(file + ": ", 0) == 0) what = what.substr(file.size() + 2);
        const size_t cut = what.find(": ");
        if (cut == std::string::npos) throw Bad("material: " + what);
        const std::string inner = what.substr(0, cut);
        throw Bad("material: " + what.substr(cut + 2), inner == "/" ? "" : inner.substr(1));
    }
    return m;
}

// Checks what can be told about a piece's components without building them. Type and field names
// are compared with the current world's registry; the field values are left to the scene loader.
void checkComponents(const json& comps) {
    if (!comps.is_array()) throw Bad("'components' must be an array", "components");
    // The entries are copied into the built objects; keep them shallow
    // enough for that.
    if (!engine::jsonDepthWithin(comps, kMaxComponentDepth))
        throw Bad("'components' nests deeper than " + std::to_string(kMaxComponentDepth) + " levels",
                  "components");
    // Null when no world is current; the shape of each entry is still checked then, but its type
    // and field names are not.
    const engine::Registry* reg =
        engine::World::hasCurrent() ? &engine::World::current().registry() : nullptr;
    for (size_t i = 0; i < comps.size(); ++i) {
        const json& c = comps[i];
        const std::string at = "component " + std::to_string(i);
        const std::string here = "components/" + std::to_string(i);
        if (!c.is_object()) throw Bad(at + " must be an object", here);
        if (!c.contains("type") || !c["type"].is_string()) throw Bad(at + " needs a \"type\"", here);
        const std::string type = c["type"].get<std::string>();
        for (auto& [k, v] : c.items())
            if (k != "type" && k != "enabled" && k != "fields" && k != "comment")
                throw Bad(at + " ('" + type + "'): unknown key '" + k + "'", here + "/" + k);
        if (c.contains("fields") && !c["fields"].is_object())
            throw Bad(at + " ('" + type + "'): 'fields' must be an object", here + "/fields");
        if (!reg) continue;
        const engine::TypeInfo* ti = reg->find(type);
        if (!ti || !ti->add) throw Bad(at + ": unknown component type '" + type + "'", here + "/type");
        if (c.contains("fields"))
            for (auto& [k, v] : c["fields"].items())
                if (!ti->findField(k))
                    throw Bad(at + ": '" + type + "' has no field '" + k + "'", here + "/fields/" + k);
    }
}

}  // namespace

// Searches kKinds backwards, from kind to name. The pointer stays valid because it points into a
// key of a constant table that lives as long as the program.
const char* kindName(PieceKind k) {
    for (auto& [name, kind] : kKinds)
        if (kind == k) return name.c_str();
    return "?";
}

// Null is possible just for data not made by parse(), which insists on exactly one spawn.
const Piece* CourseData::spawn() const {
    for (auto& p : pieces)
        if (p.kind == PieceKind::Spawn) return &p;
    return nullptr;
}

const Piece* CourseData::find(std::string_view n) const {
    for (auto& p : pieces)
        if (p.name == n) return &p;
    return nullptr;
}

// Walks the JSON, filling `out`, and then checks the references between pieces. As it goes,
// `where` and `path` follow the value being read, so a helper can throw a Bad that knows just its
// own part of the path; the catch at the end puts the message together. A partly filled course is
// dropped, not returned.
std::shared_ptr<CourseData> CourseData::parse(const json& j, const std::string& file,
                                              std::string& error) {
    auto out = std::make_shared<CourseData>();
    out->file = file;
    std::string where;  // "piece 3 'Name': ", for people
    std::string path;   // "/pieces/3", the JSON path of the value being read
    try {
        if (!j.is_object()) throw Bad("a course file is an object with \"pieces\"");
        // Unknown keys are errors, here and on pieces, so a misspelt key is reported instead of
        // being ignored; "comment" is there for notes.
        for (auto& [k, v] : j.items())
            if (k != "name" && k != "pieces" && k != "materials" && k != "comment" && k != "theme" &&
                k != "par")
                throw Bad("unknown key '" + k + "'", k);
        Reader top(j);
        out->name = top.str("name", std::filesystem::path(file).stem().string());
        out->theme = top.str("theme", "");
        // 0 means the file sets no par; a written one has to be at least 0.001.
        out->par = top.num("par", 0.f, Range::Size);
        // Filled before the pieces are read, because they look materials up by name as they are
        // parsed.
        std::map<std::string, render::Material> named;
        if (j.contains("materials")) {
            if (!j["materials"].is_object()) throw Bad("'materials' must be an object", "materials");
            for (auto& [k, v] : j["materials"].items()) {
                where = "material '" + k + "': ";
                path = "/materials/" + k;
                if (!v.is_object()) throw Bad("must be an object");
                named[k] = readMaterial(v, {}, file);
            }
            where.clear();
            // Otherwise an error about the course as a whole would be blamed on the last material
            // read.
            path.clear();
        }
        if (!j.contains("pieces") || !j["pieces"].is_array()) throw Bad("needs a \"pieces\" array", "pieces");
        const json& arr = j["pieces"];
        // During the loop it holds the names seen so far, which is what limits `parent` to earlier
        // pieces; afterwards it holds all of them, for the cross-checks.
        std::set<std::string> names;
        int spawns = 0;
        for (size_t i = 0; i < arr.size(); ++i) {
            const json& pj = arr[i];
            where = "piece " + std::to_string(i) + ": ";
            path = "/pieces/" + std::to_string(i);
            if (!pj.is_object()) throw Bad("must be an object");
            Reader r(pj);
            Piece p;
            p.index = i;
            p.name = r.str("name", "");
            if (p.name.empty()) throw Bad("needs a \"name\"", pj.contains("name") ? "name" : "");
            if (p.name.find('/') != std::string::npos) throw Bad("a name may not hold '/'", "name");
            where = "piece " + std::to_string(i) + " '" + p.name + "': ";
            // The name goes in before `parent` is checked, so the set already holds the piece
            // itself; that is why the parent test also compares with p.name.
            if (!names.insert(p.name).second) throw Bad("the name is used twice", "name");
            const std::string type = r.str("type", "");
            auto kit = kKinds.find(type);
            if (kit == kKinds.end()) throw Bad("unknown piece type '" + type + "'", "type");
            p.kind = kit->second;
            const auto& allowed = kKeys.at(p.kind);
            for (auto& [k, v] : pj.items())
                if (!kCommon.count(k) && !allowed.count(k))
                    throw Bad("unknown key '" + k + "' for a " + type, k);
            p.position = r.vec("position", Vec3(0), Range::Offset);
            p.rotation = r.vec("rotation", Vec3(0), Range::Turn);
            p.tag = r.str("tag", "");
            p.parent = r.str("parent", "");
            // Only an earlier piece: the file's order then never loops.
            if (!p.parent.empty() && (p.parent == p.name || !names.count(p.parent)))
                throw Bad("no piece named '" + p.parent + "' before it", "parent");
            p.active = r.flag("active", true);
            try {
                p.material = pj.contains("material") ? readMaterial(pj["material"], named, file)
                                                     : defaultMaterial(p.kind);
                if (pj.contains("material")) {
                    p.materialInline = !pj["material"].is_string();
                    if (pj["material"].is_string()) p.materialName = pj["material"].get<std::string>();
                }
            } catch (const Bad& e) {
                // Puts the key in front of the path: "color/0" becomes "material/color/0", and for
                // piece 3 the report names /pieces/3/material/color/0.
                throw Bad(e.what(), e.at.empty() ? "material" : "material/" + e.at);
            }
            if (pj.contains("components")) {
                checkComponents(pj["components"]);
                p.components = pj["components"];
            }
            switch (p.kind) {
                case PieceKind::Platform:
                case PieceKind::Wall: p.size = r.needVec("size", Range::Size); break;
                case PieceKind::Zone:
                case PieceKind::Checkpoint:
                // Volumes to pass through default to 12 by 4 by 2; a catch volume has to give its
                // size.
                case PieceKind::Finish: p.size = r.vec("size", Vec3(12, 4, 2), Range::Size); break;
                case PieceKind::Catch: p.size = r.needVec("size", Range::Size); break;
                case PieceKind::Anchor:
                    // Without a size, p.size keeps the value Piece starts with, and BuildCourse
                    // adds a box only when size.x is above 0.
                    if (r.has("size")) p.size = r.vec("size", Vec3(1), Range::Size);
                    p.kinematic = r.flag("kinematic", true);
                    p.solid = r.flag("solid", true);
                    if (r.has("offset")) {
                        // The offset is the centre of the anchor's box, so it has no meaning
                        // without one.
                        if (!r.has("size")) throw Bad("'offset' needs a 'size'", "offset");
                        p.offset = r.vec("offset", Vec3(0), Range::Offset);
                    }
                    break;
                case PieceKind::Ramp:
                    p.width = r.need("width", Range::Size);
                    p.length = r.need("length", Range::Size);
                    // Offset rather than Size, so a ramp may run downhill with a negative height
                    // or lie flat at 0. A kicker's height has to be above 0.
                    p.height = r.need("height", Range::Offset);
                    p.thickness = r.num("thickness", 0.5f, Range::Size);
                    break;
                case PieceKind::CurvedRamp:
                    p.width = r.need("width", Range::Size);
                    p.length = r.need("length", Range::Size);
                    p.height = r.need("height", Range::Offset);
                    p.thickness = r.num("thickness", 0.5f, Range::Size);
                    p.profile = r.str("profile", "concave");
                    if (p.profile != "concave" && p.profile != "convex" && p.profile != "smooth")
                        throw Bad("'profile' must be concave, convex or smooth", "profile");
                    p.segments = r.whole("segments", 12, 1, 256);
                    break;
                case PieceKind::Kicker:
                    p.width = r.need("width", Range::Size);
                    p.length = r.need("length", Range::Size);
                    p.height = r.need("height", Range::Size);
                    break;
                case PieceKind::Gap: p.length = r.num("length", 0.f, Range::Offset); break;
                case PieceKind::Rail:
                    p.length = r.need("length", Range::Size);
                    p.height = r.num("height", 1.f, Range::Size);
                    p.thickness = r.num("thickness", 0.2f, Range::Size);
                    break;
                case PieceKind::BankedTurn:
                    p.width = r.need("width", Range::Size);
                    p.radius = r.need("radius", Range::Size);
                    p.angle = r.need("angle", Range::Free);
                    // Either sign is accepted, -90 as well as 90, and a full circle of 360 is the
                    // limit.
                    if (p.angle == 0.f || std::fabs(p.angle) > 360.f)
                        throw Bad("'angle' must be non-zero and within 360 degrees, got " + shown(p.angle), "angle");
                    p.bank = r.num("bank", 0.f, Range::Free);
                    if (std::fabs(p.bank) >= 60.f) throw Bad("'bank' must lie within 60 degrees, got " + shown(p.bank), "bank");
                    // With width 8 the radius has to be above 4; at 4 the inner edge would shrink
                    // to a point at the turn's centre.
                    if (p.radius <= p.width * 0.5f) throw Bad("'radius' must exceed half the width, got " + shown(p.radius), "radius");
                    p.thickness = r.num("thickness", 0.5f, Range::Size);
                    p.segments = r.whole("segments", 16, 2, 256);
                    break;
                case PieceKind::Spawn: ++spawns; break;
            }
            if (p.kind == PieceKind::Checkpoint) {
                p.save = r.flag("save", false);
                p.popup = r.flag("popup", false);
                // These three names may point to pieces further down the file, unlike `parent`, so
                // they are stored here and checked once all the pieces are known.
                p.arrow = r.str("arrow", "");
                p.block = r.str("block", "");
                p.way = r.str("way", "");
            }
            out->pieces.push_back(std::move(p));
        }
        // Cross-checks.
        for (const Piece& p : out->pieces) {
            where = "piece " + std::to_string(p.index) + " '" + p.name + "': ";
            path = "/pieces/" + std::to_string(p.index);
            for (auto [ref, key] : {std::pair{&p.arrow, "arrow"}, {&p.block, "block"}, {&p.way, "way"}})
                if (!ref->empty() && !names.count(*ref))
                    throw Bad("no piece named '" + *ref + "'", key);
        }
        where.clear();
        // The spawn count concerns the whole file, so its error names no piece and is reported at
        // "/".
        path.clear();
        if (spawns != 1) throw Bad("needs exactly one spawn piece, found " + std::to_string(spawns));
    } catch (const Bad& e) {
        // A full message reads "a.json: /pieces/3/size/1: piece 3 'Deck': 'size' must be above 0,
        // got -1.5": the file, the joined path, `where`, then the thrown text.
        std::string at = path;
        if (!e.at.empty()) at += "/" + e.at;
        error = file + ": " + (at.empty() ? "/" : at) + ": " + where + e.what();
        return nullptr;
    }
    return out;
}

std::shared_ptr<CourseData> CourseData::loadFrom(engine::Assets& assets,
                                                 const std::filesystem::path& path,
                                                 std::string& error) {
    std::string err;
    const json j = engine::readJsonFile(path, err);
    std::string rel = path.string();
    const std::string root = assets.root().string();
    // Shortens a path that starts with the assets root, for messages and CourseData::file. With
    // root "/g/assets", "/g/assets/courses/a.json" becomes "courses/a.json"; the extra 1 skips the
    // slash and is not added when the root itself ends in one.
    if (rel.rfind(root, 0) == 0) rel = rel.substr(root.size() + (rel.size() > root.size() && rel[root.size()] == '/'));
    if (!err.empty()) {
        error = err;  // names the file already
        return nullptr;
    }
    return parse(j, rel, error);
}

}  // namespace course
