#pragma once
// Builds one course of the ride from its file under the assets folder.
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace courselink {

// The course's root object, placed at the parent's pose as its child; null,
// a log line naming the file and the reason in `error` when it cannot be built.
engine::GameObject* build(engine::World& w, const std::string& file, engine::Transform& parent,
                          std::string& error);

// Whether a piece's name names a kind of piece that gets the ride's behaviour
// ("Lifter", "Swing", "SpeedZone"...): the kind alone or followed by a number.
bool named(std::string_view name, std::string_view kind);

}  // namespace courselink
