#pragma once
// Translates SDL's keyboard and game-controller codes to the input mapper's.
#include <SDL.h>

#include "input/InputMapper.h"

namespace desktop {

input::DeviceKey deviceKeyFor(SDL_Scancode sc);
input::PadButton padButtonFor(SDL_GameControllerButton b);
// Controller axis and its value in the mapper's range (-1..1 sticks with y up, 0..1 triggers).
bool padAxisFor(SDL_GameControllerAxis a, Sint16 raw, input::PadAxis& axis, float& value);

}  // namespace desktop
