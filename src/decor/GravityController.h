#pragma once
// A placeholder the scenes carry; it does nothing.
#include "engine/Component.h"

class GravityController : public engine::Component {};
