#include "gameplay/CourseLink.h"

#include <spdlog/spdlog.h>

#include "engine/Assets.h"

namespace courselink {

engine::GameObject* build(engine::World& w, const std::string& file, engine::Transform& parent) {
    std::string err;
    auto t = w.assets().load<engine::Template>(file, err);
    if (!t) {
        spdlog::error("course '{}': {}", file, err);
        return nullptr;
    }
    return w.Instantiate(*t, parent.position(), parent.rotation(), &parent);
}

}  // namespace courselink
