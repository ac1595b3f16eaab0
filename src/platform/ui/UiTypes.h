#pragma once
namespace engine {
class Registry;
}
namespace ui {
// Registers the UI components with their scene fields and operations.
void registerUiTypes(engine::Registry& reg);
}  // namespace ui
