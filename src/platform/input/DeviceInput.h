#pragma once
// The World's input mapper: the one the window backend feeds and applies
// every frame, and the one a controls screen rebinds and captures through.
// Made on first use (World::system<DeviceInput>()); it lasts as long as the
// World, across scene loads.
#include "engine/World.h"
#include "input/InputMapper.h"

namespace input {

class DeviceInput : public engine::WorldSystem {
public:
    explicit DeviceInput(engine::World&) {}
    InputMapper& mapper() { return mapper_; }
    const InputMapper& mapper() const { return mapper_; }

private:
    InputMapper mapper_;
};

}  // namespace input
