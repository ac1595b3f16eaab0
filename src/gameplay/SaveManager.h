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
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

class SaveManager : public engine::Component {
public:
    static engine::Ref<SaveManager> _instance;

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

private:
    int course() const;
};
