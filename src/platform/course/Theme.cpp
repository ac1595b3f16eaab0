/*
 * Reads a theme from JSON into a Theme and checks it on the way. loadFrom reads the file and hands
 * it to parse, which sets the defaults, opens a LoadContext on the current world and runs
 * readTheme. Reader wraps that context: its helpers leave a value alone when its key is missing
 * and report bad input through the context. A LoadError ends the reading, and parse turns it into
 * a null result and an error text, so callers get no half-read theme.
 */
#include "course/Theme.h"

#include <cmath>
#include <set>

#include "engine/Assets.h"
#include "engine/FieldCodec.h"
#include "engine/LoadContext.h"
#include "engine/World.h"

namespace course {

using nlohmann::json;

namespace {

// Reads one theme through the scene files' field readers, so colours and
// materials take the same forms as in scenes; every failure names its path.
class Reader {
public:
    Reader(engine::LoadContext& ctx) : ctx_(ctx) {}

    // Refuses unknown keys, so a misspelt setting is reported instead of silently keeping its
    // default. The loop relies on fail not returning when o is no object.
    void keys(const json& o, const std::set<std::string, std::less<>>& allowed) {
        if (!o.is_object()) ctx_.fail("expected an object");
        for (auto& [k, v] : o.items())
            if (!allowed.count(k)) {
                engine::JsonScope s(ctx_, k);
                ctx_.fail("unknown key '" + k + "'");
            }
    }
    // A missing key leaves `out` as it was, which is how the defaults survive.
    template <class T>
    void read(const json& o, const char* key, T& out) {
        if (!o.contains(key)) return;
        engine::JsonScope s(ctx_, key);
        engine::FieldCodec<T>::read(o[key], out, ctx_);
    }
    // A number within [lo, hi].
    void number(const json& o, const char* key, float& out, float lo, float hi) {
        if (!o.contains(key)) return;
        engine::JsonScope s(ctx_, key);
        float v = 0.f;
        engine::FieldCodec<float>::read(o[key], v, ctx_);
        // Written as a negated test so that NaN fails too. `out` is set only after the check.
        if (!(v >= lo && v <= hi))
            ctx_.fail("must lie within " + std::to_string(lo) + " .. " + std::to_string(hi));
        out = v;
    }
    void material(const json& o, const char* key, render::Material& out) {
        if (!o.contains(key)) return;
        engine::JsonScope s(ctx_, key);
        // Starts from a blank material, so nothing of a default set earlier, such as the crowd's
        // texture, carries over into one the theme gives.
        out = {};
        engine::FieldCodec<render::Material>::read(o[key], out, ctx_);
    }
    engine::LoadContext& ctx() { return ctx_; }

private:
    engine::LoadContext& ctx_;
};

// propShape returns an empty shape for a name it does not know, and planScenery skips that prop
// without a word; checking here turns a typo into an error.
const std::set<std::string, std::less<>> kShapes = {"rock",      "boulder", "pine",  "tree", "cliff",
                                                     "container", "building", "quay", "streetlight", "crane"};
// The keys a theme may use under "materials".
const std::set<std::string, std::less<>> kRoles = {"road", "ramp", "kicker", "rail", "wall", "anchor", "finish"};

void readTheme(Reader& r, const json& j, Theme& t) {
    r.keys(j, {"name", "comment", "skies", "sun", "ambient", "fog", "materials", "ground", "props", "finish", "seed"});
    r.read(j, "name", t.name);
    if (j.contains("skies")) {
        engine::JsonScope s(r.ctx(), "skies");
        // The key may be left out, but a list that is present must not be empty.
        if (!j["skies"].is_array() || j["skies"].empty()) r.ctx().fail("expected a list of sky materials");
        for (size_t i = 0; i < j["skies"].size(); ++i) {
            engine::JsonScope si(r.ctx(), i);
            render::Material m;
            engine::FieldCodec<render::Material>::read(j["skies"][i], m, r.ctx());
            t.skies.push_back(std::move(m));
        }
    }
    if (j.contains("sun")) {
        engine::JsonScope s(r.ctx(), "sun");
        const json& o = j["sun"];
        r.keys(o, {"color", "rotation", "intensity", "ambient"});
        r.read(o, "color", t.sunColor);
        r.read(o, "rotation", t.sunRotation);
        r.number(o, "intensity", t.sunIntensity, 0.f, 8.f);
        r.number(o, "ambient", t.ambient, 0.f, 4.f);
    }
    if (j.contains("ambient")) {
        engine::JsonScope s(r.ctx(), "ambient");
        r.keys(j["ambient"], {"sky", "ground"});
        r.read(j["ambient"], "sky", t.ambientSky);
        r.read(j["ambient"], "ground", t.ambientGround);
    }
    if (j.contains("fog")) {
        engine::JsonScope s(r.ctx(), "fog");
        r.keys(j["fog"], {"color", "distance"});
        r.read(j["fog"], "color", t.fogColor);
        r.number(j["fog"], "distance", t.fogDistance, 0.f, 100000.f);
    }
    if (j.contains("materials")) {
        engine::JsonScope s(r.ctx(), "materials");
        const json& o = j["materials"];
        r.keys(o, kRoles);
        // An entry is made just for the roles the theme names. keys() has run before, so k is one
        // of kRoles.
        for (auto& [k, v] : o.items()) r.material(o, k.c_str(), t.materials[k]);
    }
    if (j.contains("ground")) {
        engine::JsonScope s(r.ctx(), "ground");
        const json& o = j["ground"];
        r.keys(o, {"material", "depth", "tile"});
        r.material(o, "material", t.ground);
        r.number(o, "depth", t.groundDepth, 0.f, 1000.f);
        r.number(o, "tile", t.groundTile, 0.1f, 1000.f);
        // The key's presence is what counts: an empty "ground" object turns the ground on with its
        // default depth and tile.
        t.hasGround = true;
    }
    if (j.contains("props")) {
        engine::JsonScope s(r.ctx(), "props");
        if (!j["props"].is_array()) r.ctx().fail("expected a list of props");
        for (size_t i = 0; i < j["props"].size(); ++i) {
            engine::JsonScope si(r.ctx(), i);
            const json& o = j["props"][i];
            // "comment" is accepted but not read; it is there for notes in the file.
            r.keys(o, {"shape", "materials", "density", "minDistance", "fullDistance", "maxDistance", "scale",
                       "placement", "spacing", "castShadows", "comment"});
            // A fresh spec per entry, so no setting carries over from the prop before.
            PropSpec p;
            r.read(o, "shape", p.shape);
            if (!kShapes.count(p.shape)) {
                engine::JsonScope ss(r.ctx(), "shape");
                r.ctx().fail("unknown prop shape '" + p.shape + "'");
            }
            if (o.contains("materials")) {
                engine::JsonScope sm(r.ctx(), "materials");
                if (!o["materials"].is_array()) r.ctx().fail("expected a list of materials");
                for (size_t m = 0; m < o["materials"].size(); ++m) {
                    engine::JsonScope smi(r.ctx(), m);
                    render::Material mat;
                    engine::FieldCodec<render::Material>::read(o["materials"][m], mat, r.ctx());
                    p.materials.push_back(std::move(mat));
                }
            }
            r.number(o, "density", p.density, 0.f, 1000.f);
            r.number(o, "minDistance", p.minDistance, 0.f, 10000.f);
            r.number(o, "fullDistance", p.fullDistance, 0.f, 10000.f);
            r.number(o, "maxDistance", p.maxDistance, 0.f, 10000.f);
            r.read(o, "scale", p.scale);
            r.read(o, "placement", p.placement);
            // The lower limit matters: planScenery steps along the road by this amount, and a step
            // of 0 would never reach the end.
            r.number(o, "spacing", p.spacing, 2.f, 10000.f);
            r.read(o, "castShadows", p.castShadows);
            if (p.placement != "ground" && p.placement != "road") {
                engine::JsonScope sp(r.ctx(), "placement");
                r.ctx().fail("placement must be \"ground\" or \"road\"");
            }
            // [0.8, 1.2] passes, [2, 1] does not. Both ends are relied on later: the smaller
            // scales street lights, the larger sets how far out props are looked for.
            if (!(p.scale.x > 0.f && p.scale.y >= p.scale.x && p.scale.y < 100.f)) {
                engine::JsonScope sp(r.ctx(), "scale");
                r.ctx().fail("scale must be [min, max] with 0 < min <= max < 100");
            }
            // Must come before the clamp below, as std::clamp is undefined when its lower bound is
            // above the upper.
            if (p.maxDistance < p.minDistance) {
                engine::JsonScope sp(r.ctx(), "maxDistance");
                r.ctx().fail("maxDistance is below minDistance");
            }
            // Moves fullDistance between the other two: with limits of 10 and 100, a value of 5
            // becomes 10.
            p.fullDistance = std::clamp(p.fullDistance, p.minDistance, p.maxDistance);
            t.props.push_back(std::move(p));
        }
    }
    if (j.contains("finish")) {
        engine::JsonScope s(r.ctx(), "finish");
        const json& o = j["finish"];
        r.keys(o, {"stands", "standMaterial", "crowdMaterial"});
        r.read(o, "stands", t.finishStands);
        r.material(o, "standMaterial", t.standMaterial);
        r.material(o, "crowdMaterial", t.crowdMaterial);
    }
    if (j.contains("seed")) {
        engine::JsonScope s(r.ctx(), "seed");
        // Compared as a signed 64-bit number, so -1 is refused rather than wrapped to 4294967295
        // by the cast.
        if (!j["seed"].is_number_integer() || j["seed"].get<int64_t>() < 0 || j["seed"].get<int64_t>() > 0xffffffffll)
            r.ctx().fail("expected a whole number 0 .. 4294967295");
        t.seed = static_cast<uint32_t>(j["seed"].get<int64_t>());
    }
}

}  // namespace

// Gives an empty string for a name it does not accept. Letters, digits, '_' and '-' are allowed,
// so a name cannot hold a slash or a dot and stays a single file under themes/: "night-1" gives
// "themes/night-1.json".
std::string themePath(std::string_view name) {
    if (name.empty() || name.size() > 64) return {};
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return {};
    return "themes/" + std::string(name) + ".json";
}

std::shared_ptr<Theme> Theme::parse(const json& j, const std::string& file, std::string& error) {
    // The LoadContext below is built on the current world, so without one there is nothing to read
    // with.
    if (!engine::World::hasCurrent()) {
        error = file + ": no world to read the theme in";
        return nullptr;
    }
    auto t = std::make_shared<Theme>();
    // The file name and default materials are set before readTheme, which replaces just what the
    // JSON gives.
    t->file = file;
    // Default materials of the stands and the crowd.
    t->standMaterial.color = {0.55f, 0.57f, 0.6f, 1.f};
    t->crowdMaterial.color = {1.f, 1.f, 1.f, 1.f};
    t->crowdMaterial.mainTexture = "textures/crowd.png";
    engine::LoadContext ctx(engine::World::current(), file);
    Reader r(ctx);
    // Catches LoadError alone; any other exception passes on to the caller.
    try {
        if (!j.is_object()) ctx.fail("a theme is a JSON object");
        readTheme(r, j, *t);
    } catch (const engine::LoadError& e) {
        error = e.what();
        return nullptr;
    }
    return t;
}

// `error` is written only on failure, so the result should be tested for null rather than `error`
// for text.
std::shared_ptr<Theme> Theme::loadFrom(engine::Assets& assets, const std::filesystem::path& path, std::string& error) {
    std::string err;
    const json j = engine::readJsonFile(path, err);
    if (!err.empty()) {
        error = err;
        return nullptr;
    }
    std::string rel = path.string();
    const std::string root = assets.root().string();
    // Cuts the assets root and one slash after it: with root "/game/assets",
    // "/game/assets/themes/a.json" becomes "themes/a.json". A path that does not begin with the
    // root stays whole. The result is kept as the theme's file name and used in errors.
    if (rel.rfind(root, 0) == 0) rel = rel.substr(root.size() + (rel.size() > root.size() && rel[root.size()] == '/'));
    return parse(j, rel, error);
}

}  // namespace course
