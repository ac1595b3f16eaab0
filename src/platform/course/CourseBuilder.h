#pragma once
// Turns a course file into objects: one child per piece, in file order, with
// its meshes, colliders, triggers and the piece's own "components" (built by
// the scene loader, so the game's components attach by type name and their
// object references name other pieces). Everything is woken together once
// the whole course exists.
#include <memory>
#include <string>
#include <vector>

#include "course/CourseData.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class World;
class Transform;
}  // namespace engine

namespace course {

// On every piece: what it is.
class CoursePiece : public engine::Component {
public:
    std::string kind;
    int index = 0;
};

// On checkpoints: the flags a course sets for them.
class CourseCheckpoint : public engine::Component {
public:
    int order = 0;       // 0 for the first checkpoint of the course, and so on
    bool save = false;   // passing sets the respawn point (and may save)
    bool popup = false;  // with save: saving shows the notice
    engine::Ref<engine::GameObject> arrow, block, way;
};

// On the course's root.
class Course : public engine::Component {
public:
    std::string file;
    std::shared_ptr<const CourseData> data;
    engine::Ref<engine::GameObject> spawn, finish, catchVolume;
    std::vector<engine::Ref<engine::GameObject>> checkpoints;  // in course order
    engine::GameObject* piece(std::string_view name) const;
};

// Builds the course named by `course` under its own object when it wakes;
// bad data is logged and nothing is built.
class CourseLoader : public engine::Component {
public:
    std::string course;  // asset path, e.g. "courses/course1.json"
    std::string error;   // the load error, if any
    engine::Ref<engine::GameObject> built;
    void Awake() override;
};

// Builds a course; null and an error naming the file and the piece on bad data.
// Component types and field names are checked when the file is read, so the
// scene loader can only still refuse a field's value; call it outside another
// construction (as CourseLoader does, on waking), since a refused build
// abandons the construction it runs in.
engine::GameObject* BuildCourse(engine::World& world, const std::string& assetPath,
                                engine::Transform* parent, std::string& error);
engine::GameObject* BuildCourse(engine::World& world, std::shared_ptr<const CourseData> data,
                                engine::Transform* parent, std::string& error);

}  // namespace course
