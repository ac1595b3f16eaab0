#pragma once
// The phone's riding controls, shared by every vehicle: the input mode
// (on-screen pedals or tilt steering) and the pedals' pressed state. The
// on-screen buttons press and release the pedals through the vehicle
// controller's operations; tilt steering reads the accelerometer.
namespace vehicle_kit {

enum class MobileInputMode { Buttons, Tilt };

struct MobileInput {
    static inline MobileInputMode mode = MobileInputMode::Buttons;
    // Pedal state (true while the finger is on the button).
    static inline bool throttle = false;
    static inline bool brake = false;
    static inline bool left = false;
    static inline bool right = false;
    static inline bool handbrake = false;
    // Accelerometer x (in g) that gives full steering in tilt mode.
    static inline float tiltFullLock = 0.45f;

    static void releaseAll() { throttle = brake = left = right = handbrake = false; }
};

}  // namespace vehicle_kit
