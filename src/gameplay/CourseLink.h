#pragma once
// Builds one course of the ride from its file under the assets folder.
#include <string>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace courselink {

// The course's root object, placed at the parent's pose as its child; null,
// a log line naming the file and the reason in `error` when it cannot be built.
engine::GameObject* build(engine::World& w, const std::string& file, engine::Transform& parent,
                          std::string& error);

}  // namespace courselink
