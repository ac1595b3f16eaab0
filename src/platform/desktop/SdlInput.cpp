/*
 * Maps SDL scancodes, controller buttons and axes to the input mapper's own enums. The functions
 * keep no state, so each result depends on the arguments alone. A key or button without a
 * counterpart gives Count, and an axis without one gives false, so callers must test for these
 * before using a result.
 */
#include "desktop/SdlInput.h"

namespace desktop {

using input::DeviceKey;
using input::PadButton;

DeviceKey deviceKeyFor(SDL_Scancode sc) {
    // The letters are mapped by offset, which needs A to Z to be consecutive in both enums:
    // SDL_SCANCODE_D is 3 past A and so gives DeviceKey::A + 3. The digits 1 to 9 below rely on
    // the same from Num1.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<DeviceKey>(static_cast<int>(DeviceKey::A) + (sc - SDL_SCANCODE_A));
    // SDL orders the top row 1..9 then 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<DeviceKey>(static_cast<int>(DeviceKey::Num1) + (sc - SDL_SCANCODE_1));
    switch (sc) {
        case SDL_SCANCODE_0: return DeviceKey::Num0;
        case SDL_SCANCODE_UP: return DeviceKey::Up;
        case SDL_SCANCODE_DOWN: return DeviceKey::Down;
        case SDL_SCANCODE_LEFT: return DeviceKey::Left;
        case SDL_SCANCODE_RIGHT: return DeviceKey::Right;
        case SDL_SCANCODE_SPACE: return DeviceKey::Space;
        case SDL_SCANCODE_ESCAPE:
        // The Back key of SDL's application-control group acts as Escape, so one binding serves
        // both.
        case SDL_SCANCODE_AC_BACK: return DeviceKey::Escape;
        case SDL_SCANCODE_RETURN:
        // Both Enter keys give Return, so a binding cannot tell them apart.
        case SDL_SCANCODE_KP_ENTER: return DeviceKey::Return;
        case SDL_SCANCODE_TAB: return DeviceKey::Tab;
        case SDL_SCANCODE_BACKSPACE: return DeviceKey::Backspace;
        case SDL_SCANCODE_LSHIFT: return DeviceKey::LeftShift;
        case SDL_SCANCODE_RSHIFT: return DeviceKey::RightShift;
        case SDL_SCANCODE_LCTRL: return DeviceKey::LeftCtrl;
        case SDL_SCANCODE_RCTRL: return DeviceKey::RightCtrl;
        case SDL_SCANCODE_LALT: return DeviceKey::LeftAlt;
        case SDL_SCANCODE_RALT: return DeviceKey::RightAlt;
        case SDL_SCANCODE_F11: return DeviceKey::F11;
        default: return DeviceKey::Count;
    }
}

PadButton padButtonFor(SDL_GameControllerButton b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        default: return PadButton::Count;
    }
}

// Writes axis and value only when it returns true; on false both keep what the caller had in them.
bool padAxisFor(SDL_GameControllerAxis a, Sint16 raw, input::PadAxis& axis, float& value) {
    // Scales by the largest Sint16, so 32767 gives 1 and 16384 about 0.5. Triggers rest at 0 in
    // SDL and need no further shift.
    const float v = static_cast<float>(raw) / 32767.f;
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: axis = input::PadAxis::LeftX; value = v; return true;
        // The sign is turned so that up is positive: a raw 32767, fully down, becomes -1.
        case SDL_CONTROLLER_AXIS_LEFTY: axis = input::PadAxis::LeftY; value = -v; return true;  // SDL: down is +
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: axis = input::PadAxis::TriggerLeft; value = v; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: axis = input::PadAxis::TriggerRight; value = v; return true;
        // The right stick's axes also end here and are not reported.
        default: return false;
    }
}

}  // namespace desktop
