#pragma once
// One saved position per course, kept as a small JSON record in the
// preference store under "level_data" + course, with "load_data" + course
// set to 1 while it is valid.
//
// The record (indented JSON, members in this order):
//   { "_Position": { "x": 0.0, "y": 0.0, "z": 0.0 },
//     "_Rotation": { "x": 0.0, "y": 0.0, "z": 0.0 },
//     "CheckPointCounter": 0,
//     "LevelTime": 0.0 }
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

struct RideArea;

// A saved record as a resumed ride uses it.
struct SavedRecord {
    engine::Vec3 position{0.f};
    engine::Vec3 rotation{0.f};  // Euler degrees, each within [-180, 180]
    int counter = 0;             // within [0, the course's checkpoints]
    float levelTime = 0.f;       // within [0, kMaxLevelTime]
};

class SaveManager : public engine::Component {
public:
    static engine::Ref<SaveManager> _instance;
    // The longest level time a record may hold: a day.
    static constexpr float kMaxLevelTime = 24.f * 3600.f;

    engine::Vec3 _Position{0.f};
    engine::Vec3 _Rotation{0.f};
    int CheckPointCounter = 0;
    float LevelTime = 0.f;

    void Awake() override;

    void GetPostion(engine::Vec3 pos, engine::Vec3 rot);
    void SaveData();
    void LoadData();
    void ClearData();

    // The record as written to the store.
    std::string toJson() const;
    // Overwrites the fields present in the record. A record that is not a
    // JSON object changes nothing and returns false; a member of the wrong
    // type keeps its field and is logged.
    bool fromJson(std::string_view text);

    // The record checked against the course it belongs to. Nothing when the
    // ride should start at the course start instead (unreadable, or the
    // position is not a sound point of the course's area), with the reason in
    // `why`; a counter beyond the course's checkpoints reads as 0 and keeps
    // the rest. Pure, and never throws.
    static std::optional<SavedRecord> readRecord(std::string_view text, const RideArea& area,
                                                 std::string* why = nullptr);

private:
    int course() const;
};
