#pragma once
// Builds one course of the ride from its file under the assets folder.
#include <string>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace courselink {

// The course's root object, placed at the parent's pose as its child; null
// (and a log line) when the file cannot be built.
engine::GameObject* build(engine::World& w, const std::string& file, engine::Transform& parent);

}  // namespace courselink
