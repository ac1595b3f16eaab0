/*
 * Runs the game in an SDL window drawn with OpenGL. It opens the window, builds the world, loads
 * the start scene and loops until the window is closed, a frame or time limit is reached, or the
 * game asks to quit. Each turn of the loop draws a frame whose update has already run, hands it to
 * OpenGL, runs the next frame's events and update, and then presents. Input goes from SDL events
 * to the UI pointers, the focus and the input mapper before the world steps. Times gathered on the
 * way are logged as medians at the end.
 */
#include "desktop/DesktopApp.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <glad/gl.h>
#include <map>
#include <spdlog/spdlog.h>
#include <stb_image_write.h>
#include <thread>
#include <vector>

#include "PlatformTypes.h"
#include "audio/AudioSystem.h"
#include "audio/MixerBackend.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/Font.h"
#include "desktop/SdlAudio.h"
#include "desktop/SceneRenderer.h"
#include "desktop/SdlInput.h"
#include "desktop/Textures.h"
#include "desktop/UiRenderer.h"
#include "engine/Assets.h"
#include "engine/World.h"
#include "input/DeviceInput.h"
#include "prefs/UnsavedNotice.h"
#include "render/QualityLevels.h"
#include "render/RenderSettings.h"
#include "sdk/AdSystem.h"
#include "ui/UiFocus.h"
#include "ui/InputField.h"
#include "ui/UiLayout.h"
#include "ui/UiPointer.h"
#include "render/PostProcessing.h"

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Read while the program's statics start, before main: the start-up time
// counts from here.
const Clock::time_point kProcessStart = Clock::now();

// STUNTBIKE_QUALITY=N picks the graphics quality level at start (for
// measuring one level); anything else leaves the game's default.
void applyQualityFromEnvironment(engine::World& world) {
    const char* q = std::getenv("STUNTBIKE_QUALITY");
    if (!q || !*q) return;
    char* end = nullptr;
    const long n = std::strtol(q, &end, 10);
    // strtol stops at the first character that is not part of the number, so *end rejects "2x". A
    // number too large for a long comes back as the largest long and fails the range test.
    if (*end || n < 0 || n >= render::kQualityLevelCount) {
        spdlog::warn("desktop: STUNTBIKE_QUALITY={} is not a level 0..{}; ignored", q, render::kQualityLevelCount - 1);
        return;
    }
    world.system<render::RenderSettings>().qualityLevel = static_cast<int>(n);
    spdlog::info("desktop: quality level {} ({}) from STUNTBIKE_QUALITY", n, render::qualityLevel(static_cast<int>(n)).name);
}

// When each scene was asked for, and the log line of its first frame on the
// screen. A load is applied at the end of the frame that asks for it, so a
// scene counts from the start of that frame (an asynchronous one from the
// start of the frame in which it began to load).
class SceneStartClock {
public:
    // The start scene, loaded before the loop from `t`.
    void started(const std::string& name, Clock::time_point t) {
        scene_ = name;
        requested_ = t;
        due_ = true;
    }
    // After the frame's update: notes a load that began or a scene that took over.
    void afterUpdate(engine::World& world, Clock::time_point frameStart) {
        // Only the first frame with a pending load sets the time. An asynchronous load stays
        // pending for several frames, and taking the time again would shorten the measured wait.
        if (!loading_ && world.scenes().hasPendingLoad()) {
            loading_ = true;
            requested_ = frameStart;
        }
        const std::string& name = world.scenes().GetActiveScene().name;
        if (name != scene_) {
            // A load that was asked for and applied within one update was never seen as pending,
            // so it counts from this frame's start.
            if (!loading_) requested_ = frameStart;
            loading_ = false;
            scene_ = name;
            due_ = true;
        }
    }
    // After the present.
    void presented(Clock::time_point now) {
        if (!firstFrame_) {
            firstFrame_ = true;
            spdlog::info("desktop: first frame on screen {:.0f} ms after start", ms(now - kProcessStart));
        }
        // due_ is set when a scene takes over and cleared here, so each takeover logs one line, at
        // the first present after it.
        if (!due_) return;
        due_ = false;
        spdlog::info("desktop: first frame of scene '{}' {:.0f} ms after its load", scene_, ms(now - requested_));
    }

private:
    std::string scene_;
    Clock::time_point requested_ = kProcessStart;
    // loading_ means a load was seen pending and has not taken over yet; due_ means the current
    // scene's first present is still to be logged.
    bool loading_ = false, due_ = false, firstFrame_ = false;
};

bool haveDisplay() {
    // A video driver named by hand is taken at its word, even with no display set, since a driver
    // such as offscreen needs none.
    if (const char* drv = std::getenv("SDL_VIDEODRIVER"); drv && *drv) return true;  // e.g. offscreen
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Reads the peak resident memory that Linux reports in kB. The number follows the 6 characters of
// "VmHWM:"; atol skips the blanks before it and stops at the unit. The result is -1 when the file
// or the line is not there.
long peakMemoryKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// CPU time this thread has used, ms.
double threadCpuMs() {
    timespec t{};
    // This clock runs only while the calling thread is executing, so waits for the display or for
    // other threads do not count.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Takes a copy, because nth_element reorders the samples. With an even count it gives the upper of
// the two middle values: 1, 2, 3, 4 gives 3. No samples give 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The value that `share` (0..1) of the samples do not exceed.
double percentile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    // The 0.5 rounds to the nearest index. For 100 samples and a share of 0.95, 0.95 * 99 + 0.5 is
    // 94.55, so k is 94, the 95th smallest value.
    const auto k = static_cast<size_t>(std::clamp(share, 0.0, 1.0) * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// Reads the back buffer, so it has to run after drawing and before the swap, which leaves the back
// buffer's content undefined. False when the file cannot be written.
bool writeScreenshot(const std::filesystem::path& file, int w, int h) {
    std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the window is opaque
    // OpenGL returns the bottom row first, while a PNG starts with the top row.
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4) != 0;
}

// Owns the window and its context on every way out of runDesktop. The context goes before the
// window it was made for, and SDL itself is shut down last.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ~Window() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

}  // namespace

// An empty result means that no window could be had and the caller may run headless instead. A
// number is an exit code: 1 when the scene list, the start scene or the renderer fails, or when
// the screenshot cannot be written.
std::optional<int> runDesktop(const DesktopOptions& o) {
    if (!haveDisplay()) {
        spdlog::warn("desktop: no display (DISPLAY and WAYLAND_DISPLAY unset); running headless");
        return std::nullopt;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers are handled as pointers of their own
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        spdlog::warn("desktop: cannot start video ({}); running headless", SDL_GetError());
        return std::nullopt;
    }
    // Declared once SDL has started, since its destructor shuts SDL down. It also stands before
    // the world, the textures and the renderers: locals are destroyed in reverse order, so these
    // can still use the context when they go.
    Window win;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        spdlog::info("desktop: no game controller support ({})", SDL_GetError());
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    win.window = SDL_CreateWindow("Stunt Bike", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(o.width, 64), std::max(o.height, 64), flags);
    if (!win.window) {
        spdlog::warn("desktop: cannot open a window ({}); running headless", SDL_GetError());
        return std::nullopt;
    }
    win.gl = SDL_GL_CreateContext(win.window);
    // The OpenGL functions can be looked up only once a context is current, and creating one makes
    // it current.
    if (!win.gl || !gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress))) {
        spdlog::warn("desktop: no OpenGL 3.3 core context ({}); running headless", SDL_GetError());
        return std::nullopt;
    }
    const bool fixedStep = !o.screenshot.empty();
    // SDL returns 0 when the interval was accepted. A screenshot run goes without vsync, so the
    // display's rate does not hold it up.
    const bool vsync = !fixedStep && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync) SDL_GL_SetSwapInterval(0);
    spdlog::info("desktop: {} on {} ({}), vsync {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)), SDL_GetCurrentVideoDriver(),
                 vsync ? "on" : "off");

    engine::WorldConfig cfg;
    cfg.dataDir = o.dataDir;
    if (!o.assetsDir.empty()) cfg.assetsDir = o.assetsDir;
    cfg.seed = o.seed;
    cfg.platform = std::make_unique<DesktopPlatform>();
    engine::World world(std::move(cfg));
    engine::registerPlatformTypes(world.registry());
    // The caller's hook runs with the platform's types registered and before any scene is loaded,
    // so what it sets up is there for the start scene.
    if (o.setUp) o.setUp(world);
    // Ads in a window are cards drawn with the game's own UI.
    world.system<sdk::AdSystem>().useCards();

    auto& audioSys = world.system<audio::AudioSystem>();
    {
        auto backend = std::make_unique<audio::MixerBackend>();
        // The device is opened while this function still holds the backend; two lines further on
        // the audio system owns it.
        openSdlAudio(*backend);
        audioSys.setBackend(std::move(backend));
        audioSys.setListenerVolume(audioSys.listenerVolume());
    }

    std::string err;
    if (!world.scenes().loadBuildList(err)) {
        spdlog::error("{}", err);
        return 1;
    }
    const std::string scene = o.scene.empty() ? world.scenes().buildList().front() : o.scene;
    SceneStartClock sceneClock;
    const auto loadStart = Clock::now();
    if (!world.scenes().loadNow(scene, &err)) return 1;
    // Takes the name from the active scene and not from the option, because afterUpdate() compares
    // against that same name. A different spelling would look like a change of scene.
    sceneClock.started(world.scenes().GetActiveScene().name, loadStart);
    // Has to come after the world is built and before the SceneRenderer below, whose constructor
    // is given a value from the chosen quality level.
    applyQualityFromEnvironment(world);

    Textures textures(world.assets());
    SceneRenderer sceneRenderer(textures, render::qualityLevel(world.system<render::RenderSettings>().qualityLevel).vignette);
    UiRenderer uiRenderer(textures, defaultFontPath());
    if (!sceneRenderer.ok() || !uiRenderer.ok()) {
        spdlog::error("desktop: the renderer did not start (see above)");
        return 1;
    }
    spdlog::info("desktop: window, start scene and renderer ready {:.0f} ms after start", ms(Clock::now() - kProcessStart));

    input::InputMapper& mapper = world.system<input::DeviceInput>().mapper();
    ui::UiPointer mouse;
    ui::UiFocus focus;  // keyboard and gamepad
    // Each finger has its own pointer, so several can press and drag at once. An entry is made at
    // the finger's first event and removed when it lifts.
    std::map<SDL_FingerID, ui::UiPointer> fingers;
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    // Gives the size in window units, the ones mouse events use. On a high-DPI display the
    // drawable has more pixels than this, so the two sizes must not be mixed.
    auto windowSize = [&] {
        int w = 0, h = 0;
        SDL_GetWindowSize(win.window, &w, &h);
        return std::pair{w, h};
    };
    auto layoutNow = [&] {
        auto [w, h] = windowSize();
        return ui::layoutUi(world, static_cast<float>(w), static_cast<float>(h));
    };

    struct FrameTimes {
        std::vector<double> total, update, scene, ui, present;
        std::vector<double> shadow, opaque, sky, blended;  // parts of the scene, with STUNTBIKE_FRAME_STATS
        std::vector<double> drawn, culled, casters, tris, shadowTris;  // what the scene drew, per frame
    } times;
    // Only the variable's presence counts, not its value. The measurement waits for OpenGL after
    // each part, which takes away the overlap the loop is built for, so total times differ from a
    // normal run.
    const bool finishEachPart = std::getenv("STUNTBIKE_FRAME_STATS") != nullptr;
    sceneRenderer.timePasses(finishEachPart);

    prefs::UnsavedNotice saveNotice;
    long frame = 0;
    int exitCode = 0;
    bool running = true, minimized = false;
    auto last = Clock::now();
    const auto wallStart = last;
    double cpuStart = 0;  // from the 60th frame on, past the scene's load
    constexpr long kCpuFrom = 60;
    // A frame's events and update: false when the window is closed.
    Clock::time_point updateStart{};
    auto prepareFrame = [&]() -> bool {
        updateStart = Clock::now();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            switch (ev.type) {
                case SDL_QUIT: running = false; break;
                case SDL_WINDOWEVENT:
                    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world.sendApplicationFocus(true);
                    if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) world.sendApplicationFocus(false);
                    // Minimising is the desktop's "app went to the background".
                    if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED && !minimized) {
                        minimized = true;
                        world.sendApplicationPause(true);
                    }
                    // SHOWN also arrives when the window was never minimised. The flag keeps the
                    // calls in pairs, so the game gets no resume without a pause before it.
                    if ((ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SHOWN) &&
                        minimized) {
                        minimized = false;
                        world.sendApplicationPause(false);
                    }
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    const bool down = ev.type == SDL_KEYDOWN;
                    // While a text field has the keyboard, keys edit it and do not reach the game.
                    if (down && ui::InputField::focused()) {
                        const SDL_Scancode sc = ev.key.keysym.scancode;
                        if (sc == SDL_SCANCODE_BACKSPACE) ui::InputField::backspaceInFocused();
                        if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER || sc == SDL_SCANCODE_ESCAPE)
                            ui::InputField::returnInFocused();
                        // Only presses stop here. Releases go on to the mapper, so a key that was
                        // held when the field took the keyboard does not stay down in the game.
                        break;
                    }
                    const input::DeviceKey k = deviceKeyFor(ev.key.keysym.scancode);
                    // Holding the key sends repeated presses, which would switch the window back
                    // and forth; only the first one counts. The key still reaches the mapper
                    // afterwards.
                    if (k == input::DeviceKey::F11 && down && !ev.key.repeat) {
                        const bool full = SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                        SDL_SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    }
                    // Logged before the mapper gets the key, so the state read here is the old one
                    // and the words are the other way round.
                    if (k == input::DeviceKey::T && down && !ev.key.repeat)
                        spdlog::info("input: mouse tilt {}", mapper.mouseTilt() ? "off" : "on");
                    mapper.keyEvent(k, down);
                    break;
                }
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (ev.button.button == SDL_BUTTON_LEFT && o.uiInput) {
                        // SDL counts y from the top and the UI from the bottom: in a window 720
                        // high, a click at y = 700 becomes 20.
                        const int h = windowSize().second;
                        const auto layout = layoutNow();
                        const float x = static_cast<float>(ev.button.x), y = static_cast<float>(h - ev.button.y);
                        if (ev.type == SDL_MOUSEBUTTONDOWN) {
                            mouse.down(layout, x, y);
                            focus.pointerPressed(mouse.pressed());
                        } else {
                            mouse.up(layout, x, y);
                        }
                    }
                    break;
                case SDL_MOUSEMOTION: {
                    auto [w, h] = windowSize();
                    // The mapper gets the position as a share of the width, 0 at the left edge. A
                    // window without width counts as the middle, which avoids a division by zero.
                    mapper.mouseMoved(w > 0 ? static_cast<float>(ev.motion.x) / static_cast<float>(w) : 0.5f);
                    // Plain mouse movement skips the layout; it is worked out only while a press
                    // or a drag is under way.
                    if (o.uiInput && (mouse.pressed() || mouse.dragging()))
                        mouse.move(layoutNow(), static_cast<float>(ev.motion.x), static_cast<float>(h - ev.motion.y));
                    break;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    auto [w, h] = windowSize();
                    // Finger positions come as shares of the window, with y from the top. In a
                    // window of 1280 by 720, a touch at 0.25, 0.25 becomes x = 320 and y = 540.
                    const float x = ev.tfinger.x * static_cast<float>(w);
                    const float y = (1.f - ev.tfinger.y) * static_cast<float>(h);
                    if (!o.uiInput) break;
                    const auto layout = layoutNow();
                    ui::UiPointer& p = fingers[ev.tfinger.fingerId];
                    if (ev.type == SDL_FINGERDOWN) p.down(layout, x, y);
                    if (ev.type == SDL_FINGERMOTION) p.move(layout, x, y);
                    if (ev.type == SDL_FINGERUP) {
                        p.up(layout, x, y);
                        // This ends the life of the pointer that p refers to, so p must not be
                        // used after it. A later touch starts from a fresh pointer, even if SDL
                        // gives it the same id.
                        fingers.erase(ev.tfinger.fingerId);
                    }
                    break;
                }
                case SDL_TEXTINPUT: ui::InputField::typeInFocused(ev.text.text); break;
                case SDL_DROPFILE:
                    if (ev.drop.file) {
                        world.platform().dropFile(ev.drop.file);
                        // SDL allocates the dropped file's path for the receiver of the event, who
                        // has to free it.
                        SDL_free(ev.drop.file);
                    }
                    break;
                case SDL_CONTROLLERDEVICEADDED:
                    if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which)) {
                        // When a controller is added, the event carries a device index, which can
                        // change as others come and go. When one is removed it carries the
                        // instance id. Keying the map by instance id lets the removal find its
                        // entry.
                        pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
                        mapper.setPadsConnected(static_cast<int>(pads.size()));
                        spdlog::info("input: controller '{}' connected", SDL_GameControllerName(c));
                    }
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    if (auto it = pads.find(ev.cdevice.which); it != pads.end()) {
                        SDL_GameControllerClose(it->second);
                        pads.erase(it);
                        mapper.padDisconnected();
                        mapper.setPadsConnected(static_cast<int>(pads.size()));
                    }
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                    mapper.padButton(padButtonFor(static_cast<SDL_GameControllerButton>(ev.cbutton.button)),
                                     ev.type == SDL_CONTROLLERBUTTONDOWN);
                    break;
                case SDL_CONTROLLERAXISMOTION: {
                    input::PadAxis a;
                    float v = 0;
                    // False means the axis has no counterpart in the mapper; a and v are then not
                    // used.
                    if (padAxisFor(static_cast<SDL_GameControllerAxis>(ev.caxis.axis), ev.caxis.value, a, v))
                        mapper.padAxis(a, v);
                    break;
                }
                default: break;
            }
        }
        // After a close event the world is not stepped again. The frame already drawn is still
        // presented, and then the loop ends.
        if (!running) return false;
        // Out of a ride the arrows and the d-pad move the menus' focus whatever the bindings.
        mapper.setMenuKeys(!ui::rideTakesKeys(world));
        // Comes after all events and before the step, so what was pressed since the last frame
        // takes effect in this one.
        mapper.apply(world.input());
        if (o.uiInput) focus.update(world, layoutNow());

        const auto now = Clock::now();
        // A screenshot run advances by exactly a sixtieth of a second each frame, however long the
        // frame really took, so its frame 60 is one second of game time on a fast or a slow
        // machine.
        const float delta = fixedStep ? 1.f / 60.f : static_cast<float>(std::chrono::duration<double>(now - last).count());
        last = now;
        // A false from the hook asks the platform to quit but does not skip this frame: the world
        // still steps below.
        if (o.beforeFrame && !o.beforeFrame(world)) world.platform().Quit();
        if (o.advance) o.advance(world, delta);
        else world.step(delta);
        ++frame;
        // Taken after the step of frame 60, so the later mean covers frame - kCpuFrom frames and
        // leaves out the first ones, which are slowed by loading.
        if (frame == kCpuFrom) cpuStart = threadCpuMs();
        sceneClock.afterUpdate(world, updateStart);
        return true;
    };
    // The first frame's events and update go before the loop; each later
    // one's while llvmpipe's threads shade the frame drawn before it (that
    // frame is handed to them first and presented after), so the update's
    // time is hidden behind the present's wait for their pixels.
    bool ready = prepareFrame();
    while (ready) {
        const auto frameStart = Clock::now();

        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(win.window, &dw, &dh);
        const auto* fx = world.FindObjectOfType<render::PostProcessing>();
        const SceneStats stats = sceneRenderer.render(world, dw, dh, fx && fx->isActiveAndEnabled() ? fx->vignette : 0.f);
        if (finishEachPart) {
            // Waits until the scene is really drawn. Without this its cost would run on into the
            // time measured for the UI.
            glFinish();
            times.shadow.push_back(stats.shadowMs);
            times.opaque.push_back(stats.opaqueMs);
            times.sky.push_back(stats.skyMs);
            times.blended.push_back(stats.blendedMs);
        }
        times.drawn.push_back(stats.drawn);
        times.culled.push_back(stats.culled);
        times.casters.push_back(stats.shadowCasters);
        times.tris.push_back(static_cast<double>(stats.triangles));
        times.shadowTris.push_back(static_cast<double>(stats.shadowTriangles));
        const auto tScene = Clock::now();
        // With nothing drawn there is no camera view to place canvases in, and a drawable of zero
        // size would make the two scales below divide by zero.
        if (stats.viewW > 0 && dw > 0 && dh > 0) {
            // Canvases floating over the scene, under the screen's.
            int ww = 0, wh = 0;
            SDL_GetWindowSize(win.window, &ww, &wh);
            // Turns drawable pixels into window units. With a window 800 wide and a drawable 1600
            // wide, kx is 0.5, so a view starting at pixel 200 starts at 100 for the layout.
            const float kx = static_cast<float>(ww) / static_cast<float>(dw), ky = static_cast<float>(wh) / static_cast<float>(dh);
            ui::UiCamera cam;
            cam.viewProj = stats.viewProj;
            cam.eye = stats.eye;
            cam.viewport = {static_cast<float>(stats.viewX) * kx, static_cast<float>(stats.viewY) * ky,
                            static_cast<float>(stats.viewW) * kx, static_cast<float>(stats.viewH) * ky};
            const ui::UiLayout floating = ui::layoutWorldUi(world, cam, static_cast<float>(ww), static_cast<float>(wh));
            if (!floating.elements.empty()) uiRenderer.render(floating, dw, dh);
        }
        {
            // Laid out anew for this draw, after the update, so the boxes match what the step has
            // just changed. The pointers' earlier layouts are not reused.
            const ui::UiLayout layout = layoutNow();
            ui::RectTransform::Rect focusRect;
            uiRenderer.render(layout, dw, dh, focus.shownRect(layout, focusRect) ? &focusRect : nullptr);
        }
        // Uses real time since the loop began, not game time, so the notice runs at the same pace
        // in a fixed-step run.
        saveNotice.update(world.prefs(), ms(Clock::now() - wallStart) / 1000.0);
        uiRenderer.banner(saveNotice.text(), saveNotice.opacity());
        uiRenderer.endFrame();
        if (finishEachPart) glFinish();
        const auto tUi = Clock::now();

        // frame already counts the update of the picture just drawn, so a limit of 1 stops after
        // one picture. A limit of 0 does too, because the test comes after drawing. Negative
        // limits mean none.
        const bool lastFrame = (o.frames >= 0 && frame >= o.frames) ||
                               (o.seconds >= 0 && ms(Clock::now() - wallStart) >= o.seconds * 1000.0) ||
                               world.platform().quitRequested;
        // Has to happen here, before the swap and before the next update.
        if (lastFrame && !o.screenshot.empty()) {
            if (writeScreenshot(o.screenshot, dw, dh)) {
                spdlog::info("desktop: wrote {} ({}x{}, frame {})", o.screenshot.string(), dw, dh, frame);
            } else {
                spdlog::error("desktop: cannot write {}", o.screenshot.string());
                exitCode = 1;
            }
        }
        double overlapMs = 0;  // the next frame's events and update, ahead of this one's present
        if (!lastFrame) {
            // Sends the queued commands on their way without waiting for them. Otherwise they
            // could sit in the queue during the update, and the wait would only begin at the swap.
            glFlush();
            const auto t = Clock::now();
            ready = prepareFrame();
            overlapMs = ms(Clock::now() - t);
        }
        const auto tSwap = Clock::now();
        SDL_GL_SwapWindow(win.window);
        const auto tPresent = Clock::now();
        sceneClock.presented(tPresent);
        // A frame's work: its scene and UI, the next frame's events and
        // update in the overlap, and its present (the wait for the pixels,
        // shortened by the overlap, and the copy to the window).
        times.total.push_back(ms(tPresent - frameStart));
        // The time of the update that ran in this turn, which belongs to the next picture. The
        // last frame has none and records 0, and the update before the loop is not recorded.
        times.update.push_back(overlapMs);
        times.scene.push_back(ms(tScene - frameStart));
        times.ui.push_back(ms(tUi - tScene));
        times.present.push_back(ms(tPresent - tSwap));
        if (lastFrame) break;

        if (!fixedStep && !vsync) {
            const int fps = world.platform().targetFrameRate() > 0 ? world.platform().targetFrameRate() : 60;
            // At 60 frames a second this is 16666 microseconds from the start of the frame, not
            // from now, so time spent working shortens the sleep. A frame that took longer does
            // not sleep at all.
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(1000000 / fps));
        }
    }
    // The game hears of the end while its world, window and sound still exist; they are taken down
    // when the function returns.
    world.sendApplicationQuit();
    // Controllers still plugged in are closed here, before the window object's destructor shuts
    // SDL down.
    for (auto& [id, c] : pads) SDL_GameControllerClose(c);
    spdlog::info(
        "desktop: {} frames; median frame work {:.2f} ms (update {:.2f}, scene {:.2f}, ui {:.2f}, present {:.2f}); "
        "peak memory {} MB",
        frame, median(times.total), median(times.update), median(times.scene), median(times.ui),
        median(times.present), peakMemoryKb() / 1024);
    // The drawing thread's own share: llvmpipe turns the draws into
    // triangles on it, and shades them on its own threads.
    if (frame > kCpuFrom)
        spdlog::info("desktop: drawing thread busy {:.2f} ms a frame (mean from frame {})",
                     (threadCpuMs() - cpuStart) / static_cast<double>(frame - kCpuFrom), kCpuFrom);
    spdlog::info("desktop: frame work 95th percentile {:.2f} ms; median draws {:.0f} ({:.0f} triangles), culled {:.0f}, "
                 "shadow casters {:.0f} ({:.0f} triangles)",
                 percentile(times.total, 0.95), median(times.drawn), median(times.tris), median(times.culled),
                 median(times.casters), median(times.shadowTris));
    if (finishEachPart)
        spdlog::info("desktop: median scene passes {:.2f} ms shadow map, {:.2f} opaque, {:.2f} sky, {:.2f} see-through",
                     median(times.shadow), median(times.opaque), median(times.sky), median(times.blended));
    // Still 0 here unless the screenshot could not be written.
    return exitCode;
}

}  // namespace desktop
