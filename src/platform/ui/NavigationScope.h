#pragma once
// Marks a panel whose buttons the keyboard and gamepad may reach while the
// player is riding (see UiFocus): its buttons, and those of its children.
#include "engine/Component.h"

namespace ui {

class NavigationScope : public engine::Component {};

}  // namespace ui
