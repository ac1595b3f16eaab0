#include "gameplay/SaveManager.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "gameplay/BikeLink.h"
#include "gameplay/GameManager.h"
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

bool readFloat(const nlohmann::json& j, const char* name, float& out) {
    if (!j.is_number()) {
        spdlog::warn("saved position: '{}' is not a number; kept {}", name, out);
        return false;
    }
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        spdlog::warn("saved position: '{}' is out of range; kept {}", name, out);
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

void readVec(const nlohmann::json& j, const char* name, engine::Vec3& out) {
    if (!j.is_object()) {
        spdlog::warn("saved position: '{}' is not an object of x, y, z; kept", name);
        return;
    }
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
        if (auto it = j.find(axes[i]); it != j.end()) readFloat(*it, axes[i], out[i]);
}

}  // namespace

void SaveManager::Awake() { _instance = this; }

int SaveManager::course() const { return store().GetInt(keys::LevelNumber); }

std::string SaveManager::toJson() const {
    nlohmann::ordered_json j;
    j["_Position"] = vec(_Position);
    j["_Rotation"] = vec(_Rotation);
    j["CheckPointCounter"] = CheckPointCounter;
    j["LevelTime"] = LevelTime;
    return j.dump(4);
}

bool SaveManager::fromJson(std::string_view text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) {
        spdlog::error("saved position: the record is not a JSON object; nothing read");
        return false;
    }
    if (auto it = j.find("_Position"); it != j.end()) readVec(*it, "_Position", _Position);
    if (auto it = j.find("_Rotation"); it != j.end()) readVec(*it, "_Rotation", _Rotation);
    if (auto it = j.find("CheckPointCounter"); it != j.end()) {
        if (it->is_number_integer() && it->get<long long>() >= 0 &&
            it->get<long long>() <= std::numeric_limits<int>::max())
            CheckPointCounter = static_cast<int>(it->get<long long>());
        else
            spdlog::warn("saved position: 'CheckPointCounter' is not a count; kept {}",
                         CheckPointCounter);
    }
    if (auto it = j.find("LevelTime"); it != j.end()) readFloat(*it, "LevelTime", LevelTime);
    return true;
}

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
    if (!fromJson(store().GetString(keys::withNumber(keys::LevelData, n)))) {
        // Unreadable: ride from the course start rather than from nowhere.
        spdlog::error("saved position of course {} is unreadable; starting at the course start", n);
        return;
    }
    GameManager* gm = GameManager::_instance.get();
    if (!gm) {
        spdlog::warn("saved position: no run controller; not applied");
        return;
    }
    if (gm->PlyScript) bikelink::placeAt(*gm->PlyScript, _Position, _Rotation);
    gm->SavePointCounter = CheckPointCounter;
    gm->HiddenTimer = LevelTime;
    gm->ShowStartPostionIndicator();
    spdlog::info("From Load *** {}", n);
}

void SaveManager::ClearData() {
    const int n = course();
    store().SetInt(keys::withNumber(keys::LoadData, n), 0);
    store().DeleteKey(keys::withNumber(keys::LevelData, n));
}
