/*
 * Keeps one resumable position per course in the preference store and puts a ride back on it.
 * GetPostion takes in a pose with the run's counters, SaveData writes them as JSON and raises the
 * course's flag, and LoadData goes the other way: flag, spawned course, readRecord's checks, then
 * the bike and GameManager. GetPostion must therefore run before SaveData, and the spawner must
 * have built its course before LoadData. Both readers share parseRecord, but fromJson merges into
 * the current fields while readRecord starts from zeros and refuses a record it cannot use.
 */
#include "gameplay/SaveManager.h"

#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "gameplay/BikeLink.h"
#include "gameplay/GameManager.h"
#include "gameplay/Spawner.h"
#include "prefs/PrefsStore.h"
#include "gameplay/SceneAccess.h"

using ride::show;
using ride::store;

engine::Ref<SaveManager> SaveManager::_instance;

namespace {

nlohmann::ordered_json vec(const engine::Vec3& v) {
    nlohmann::ordered_json j;
    j["x"] = v.x;
    j["y"] = v.y;
    j["z"] = v.z;
    return j;
}

// Writes `out` only on success, so a refused value leaves the caller's default or current value in
// place.
bool readFloat(const nlohmann::json& j, const char* name, float& out) {
    if (!j.is_number()) {
        spdlog::warn("saved position: '{}' is not a number; kept {}", name, out);
        return false;
    }
    const double d = j.get<double>();
    // Checked while still a double: 1e39 is a finite double but does not fit a float, and
    // converting it would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        spdlog::warn("saved position: '{}' is out of range; kept {}", name, out);
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// False when the member is not an object or one of its axes is unreadable.
bool readVec(const nlohmann::json& j, const char* name, engine::Vec3& out) {
    if (!j.is_object()) {
        spdlog::warn("saved position: '{}' is not an object of x, y, z; kept", name);
        return false;
    }
    const char* axes[] = {"x", "y", "z"};
    bool sound = true;
    // A missing axis keeps its value and does not count against the result. readFloat stands left
    // of && so that a bad x does not stop y and z from being read.
    for (int i = 0; i < 3; ++i)
        if (auto it = j.find(axes[i]); it != j.end()) sound = readFloat(*it, axes[i], out[i]) && sound;
    return sound;
}

// What a record is parsed into before anything is applied. fromJson fills it by position in
// braces, so the order pos, rot, counter, time must stay.
struct Fields {
    engine::Vec3 pos{0.f}, rot{0.f};
    int counter = 0;
    float time = 0.f;
};

// Overwrites the members present; false (nothing read) when the text is not
// a JSON object. `positionSound` turns false when "_Position" is there but
// not three readable numbers.
bool parseRecord(std::string_view text, Fields& f, bool& positionSound) {
    positionSound = true;
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the next test.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) {
        spdlog::error("saved position: the record is not a JSON object; nothing read");
        return false;
    }
    if (auto it = j.find("_Position"); it != j.end()) positionSound = readVec(*it, "_Position", f.pos);
    if (auto it = j.find("_Rotation"); it != j.end()) readVec(*it, "_Rotation", f.rot);
    if (auto it = j.find("CheckPointCounter"); it != j.end()) {
        // 3.0 is refused because it is not an integer in JSON. An unsigned value beyond the long
        // long range turns negative in the conversion and fails the first bound.
        if (it->is_number_integer() && it->get<long long>() >= 0 &&
            it->get<long long>() <= std::numeric_limits<int>::max())
            f.counter = static_cast<int>(it->get<long long>());
        else
            spdlog::warn("saved position: 'CheckPointCounter' is not a count; kept {}", f.counter);
    }
    if (auto it = j.find("LevelTime"); it != j.end()) {
        // Read into a copy, so that a readable but impossible time such as -5 never reaches the
        // field.
        float t = f.time;
        if (readFloat(*it, "LevelTime", t)) {
            if (t >= 0.f && t <= SaveManager::kMaxLevelTime)
                f.time = t;
            else
                spdlog::warn("saved position: 'LevelTime' {} is not a level time; kept {}", t, f.time);
        }
    }
    return true;
}

}  // namespace

void SaveManager::Awake() { _instance = this; }

// Read from the store on each call, so saving, loading and clearing meet on the same keys only
// while the stored number stays the same.
int SaveManager::course() const { return store().GetInt(keys::LevelNumber); }

// The ordered JSON type keeps the members as inserted. A float that is not finite is dumped as
// null, which readFloat refuses on the way back.
std::string SaveManager::toJson() const {
    nlohmann::ordered_json j;
    j["_Position"] = vec(_Position);
    j["_Rotation"] = vec(_Rotation);
    j["CheckPointCounter"] = CheckPointCounter;
    j["LevelTime"] = LevelTime;
    return j.dump(4);
}

bool SaveManager::fromJson(std::string_view text) {
    // Starts from the current values, so a record holding just a LevelTime of 12.5 changes that
    // field and keeps the rest. positionSound is not consulted here.
    Fields f{_Position, _Rotation, CheckPointCounter, LevelTime};
    bool positionSound = true;
    if (!parseRecord(text, f, positionSound)) return false;
    _Position = f.pos;
    _Rotation = f.rot;
    CheckPointCounter = f.counter;
    LevelTime = f.time;
    return true;
}

std::optional<SavedRecord> SaveManager::readRecord(std::string_view text, const RideArea& area,
                                                   std::string* why) {
    auto refuse = [&](std::string reason) -> std::optional<SavedRecord> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    try {
        Fields f;
        bool positionSound = true;
        if (!parseRecord(text, f, positionSound)) return refuse("is unreadable");
        if (!positionSound) return refuse("has an unreadable position");
        if (!area.contains(f.pos))
            return refuse(fmt::format("is at ({}, {}, {}), off the course", f.pos.x, f.pos.y,
                                      f.pos.z));
        SavedRecord r;
        r.position = f.pos;
        // Brings each angle to the nearest equivalent turn: 270 becomes -90 and 725 becomes 5.
        for (int i = 0; i < 3; ++i) r.rotation[i] = std::remainder(f.rot[i], 360.f);
        r.levelTime = f.time;
        if (f.counter <= area.checkpoints) {
            r.counter = f.counter;
        } else {
            spdlog::warn("saved position: a count of {} saves on a course of {} checkpoints; read as 0",
                         f.counter, area.checkpoints);
            r.counter = 0;
        }
        // Emptied on success, so a reason left from an earlier call does not linger.
        if (why) why->clear();
        return r;
    } catch (const std::exception& e) {
        return refuse(std::string("could not be read: ") + e.what());
    }
}

// Stores the given pose in the members. Without a GameManager the counter and time keep their
// earlier values.
void SaveManager::GetPostion(engine::Vec3 pos, engine::Vec3 rot) {
    _Position = pos;
    _Rotation = rot;
    if (GameManager* gm = GameManager::_instance.get()) {
        CheckPointCounter = gm->SavePointCounter;
        LevelTime = gm->HiddenTimer;
    }
}

void SaveManager::SaveData() {
    const int n = course();
    // The record before the flag: a flag of 1 always has a record beside it.
    store().SetString(keys::withNumber(keys::LevelData, n), toJson());
    store().SetInt(keys::withNumber(keys::LoadData, n), 1);
    store().Save();
}

void SaveManager::LoadData() {
    const int n = course();
    if (store().GetInt(keys::withNumber(keys::LoadData, n)) != 1) return;
    // Found by search, because the spawner sets its _instance in Start, not in Awake.
    const auto* spawner = world().FindObjectOfType<ChangePlayerInGamePlayTest>();
    if (!spawner || !spawner->spawnedCourse()) {
        spdlog::warn("saved position of course {}: no course to resume on; not applied", n);
        return;
    }
    std::string why;
    const std::optional<SavedRecord> r =
        readRecord(store().GetString(keys::withNumber(keys::LevelData, n)), spawner->area(), &why);
    if (!r) {
        // Ride from the course start rather than from nowhere; the record
        // stays until the next save replaces it.
        spdlog::error("saved position of course {} {}; starting at the course start", n, why);
        return;
    }
    // Checked before the members are written, so each early return leaves them as they were.
    GameManager* gm = GameManager::_instance.get();
    if (!gm) {
        spdlog::warn("saved position: no run controller; not applied");
        return;
    }
    _Position = r->position;
    _Rotation = r->rotation;
    CheckPointCounter = r->counter;
    LevelTime = r->levelTime;
    // Without a bike script the counter and timer are still restored.
    if (gm->PlyScript) bikelink::placeAt(*gm->PlyScript, _Position, _Rotation);
    gm->SavePointCounter = CheckPointCounter;
    gm->HiddenTimer = LevelTime;
    gm->ShowStartPostionIndicator();
    spdlog::info("From Load *** {}", n);
}

void SaveManager::ClearData() {
    const int n = course();
    // The flag drops before the record goes, so here too a flag of 1 has a record beside it.
    store().SetInt(keys::withNumber(keys::LoadData, n), 0);
    store().DeleteKey(keys::withNumber(keys::LevelData, n));
}
