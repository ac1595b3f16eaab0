#pragma once
// Translates SDL's keyboard and game-controller codes to the input mapper's
// (the keys and buttons input/Bindings.h lists; others are Count). The
// binding table's key names are SDL's scancode names for these keys.
#include <SDL.h>

#include "input/InputMapper.h"

namespace desktop {

input::DeviceKey deviceKeyFor(SDL_Scancode sc);
input::PadButton padButtonFor(SDL_GameControllerButton b);
// Controller axis and its value in the mapper's range (-1..1 sticks with y up, 0..1 triggers).
bool padAxisFor(SDL_GameControllerAxis a, Sint16 raw, input::PadAxis& axis, float& value);

}  // namespace desktop
