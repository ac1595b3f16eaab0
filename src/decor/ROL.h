#pragma once
// A placeholder the scenes carry; it does nothing.
#include "engine/Component.h"

class ROL : public engine::Component {};
