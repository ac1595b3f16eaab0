#pragma once
// The game in a window: SDL2 with an OpenGL 3.3 core context, the 3D scene
// and the UI drawn every frame, keyboard / mouse / touch / game controller
// input, sound through the game's own mixer on SDL audio, paced to the
// runtime's target frame rate (60 when the game sets none), with vsync where
// the display offers it.
//
// One pass of the loop: window events (quit, resize, focus, keys, pointer,
// controllers) -> input mapping into the World's InputState -> World::step
// with the real time since the last pass (a fixed 1/60 s while taking a
// screenshot, so frame N is the same on every run) -> draw the scene, then
// the UI -> present -> sleep out the rest of the frame.
//
// Arrow keys, Tab, Enter and the gamepad move and press a focus over the
// UI's buttons (ui::UiFocus), drawn as a frame round the focused one.
// F11 toggles fullscreen. Closing the window sends the application-quit
// event to every component and ends the loop; so does PlatformServices::Quit.
//
// It logs the time from start-up to the first frame on the screen, and for
// every scene the time from its load to its first frame on the screen.
// STUNTBIKE_QUALITY=N sets the graphics quality level at start.
// At exit it logs the median frame time (the work of a frame, without the
// sleep that paces it) split into update, scene drawing, UI drawing and
// present, the drawing thread's own CPU time per frame, and the process's
// peak memory. With STUNTBIKE_FRAME_STATS=1 in
// the environment it waits for the GL after the scene and after the UI, so
// the split shows where the GPU time goes (llvmpipe otherwise does most of
// its rasterising inside the present).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace desktop {

struct DesktopOptions {
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;  // empty: the built-in one
    std::string scene;    // empty: the first scene of the build list
    double seconds = -1;  // stop after this much real time (< 0: no limit)
    long frames = -1;     // stop after this many frames (< 0: no limit)
    uint64_t seed = 1;
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::filesystem::path screenshot;  // with frames: a PNG of the last frame
    // Registers the component types of the game (the platform's are always there).
    std::function<void(engine::World&)> setUp;
    // Called before every frame (a driver such as the autopilot); returning
    // false ends the run as a quit would.
    std::function<bool(engine::World&)> beforeFrame;
    // Steps the World for one pass of the loop in place of World::step with
    // the real time since the last pass (a replay runs its recorded frames).
    std::function<void(engine::World&, float delta)> advance;
    // False: the pointer, touches and the focus keys do not reach the UI (a
    // scene that is only watched); the keys still reach the World's input.
    bool uiInput = true;
};

// Runs the game in a window until it quits. Returns nothing when there is no
// display to open a window on (the caller then runs headless), otherwise the
// exit code.
std::optional<int> runDesktop(const DesktopOptions& options);

}  // namespace desktop
