// stuntbike: the game, its headless runner and the preference support tool.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/DataDir.h"
#include "engine/Assets.h"
#include "engine/World.h"
#include "foundation/GameTypes.h"
#include "foundation/PrefKeys.h"
#include "gameplay/ArcadePilot.h"
#include "gameplay/Autopilot.h"
#include "gameplay/CareerPilot.h"
#include "gameplay/PilotRun.h"
#include "gameplay/ReplayWatch.h"
#include "gameplay/RideLists.h"
#include "gameplay/RidePanelShow.h"
#include "menus/ControlBindings.h"
#include "services/AdCardShow.h"
#include "prefs/PrefsCommand.h"
#include "prefs/PrefsStore.h"
#if STUNTBIKE_HAS_DESKTOP
#include "desktop/DesktopApp.h"
#endif

namespace {

// What every windowed run does to its World before the first scene: the
// game's component types, and the player's key and button bindings (so a
// run that starts in a ride, not in the menu, has them too).
void setUpGame(engine::World& w) {
    registerGameTypes(w.registry());
    controls::loadInto(w);
}

// Filled by the command line parser in runMain. Several defaults also mean "not given": -1 for
// seconds and frames, 0 for career, and an empty string for the text options. The option checks
// refuse those numbers when typed, so later code can tell an absent option by its value alone.
struct Options {
    bool headless = false;
    std::string dataDir;
    std::string assetsDir;
    std::string scene;
    double seconds = -1;
    long frames = -1;
    uint64_t seed = 1;
    std::string logLevel = "info";
    bool autopilot = false;
    int course = 0;
    int bike = 0;
    int career = 0;
    bool buy = false;
    bool fullscreen = false;
    std::string screenshot;
    int width = 1280;
    int height = 720;
    std::string ridePanel;
    std::string adCard;
    std::string replay;
};

// "1280x720" -> 1280, 720; false for anything else or a side outside 64..16384.
bool parseWindowSize(const std::string& text, int& width, int& height) {
    // The split is at the first x, so "1280x720x2" leaves "720x2" as the height, which fails the
    // digits test below. A missing side, as in "x720" or "1280x", is refused here, which means the
    // helper never hands std::stoi an empty string.
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto side = [](const std::string& s, int& out) {
        // Five digits are enough for the largest side, 16384, and the length limit keeps std::stoi
        // from throwing on a number too large for int. The digits test also refuses signs and
        // spaces.
        if (s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::stoi(s);
        return out >= 64 && out <= 16384;
    };
    // Both sides are parsed into locals first, so the caller's width and height stay untouched
    // when either one is bad.
    int w = 0, h = 0;
    if (!side(text.substr(0, x), w) || !side(text.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

// The options every headless autopilot run shares.
void pilotOptions(const Options& o, const std::filesystem::path& dataDir, PilotRunOptions& run) {
    run.dataDir = dataDir;
    run.assetsDir = o.assetsDir;
    run.seed = o.seed;
    // A negative value means --seconds was not given, and the run then keeps its own default
    // limit. The frame count below is passed on as it is, -1 included.
    if (o.seconds >= 0) run.maxSeconds = o.seconds;
    run.maxFrames = o.frames;
    run.presenting = false;  // nobody sees a headless run
}

// Runs whatever scene was asked for with no pilot. It also serves as the fallback when a plain
// windowed run finds no display. The exit code is 1 if the scene cannot start, else 0.
int runHeadless(const Options& o, const std::filesystem::path& dataDir) {
    auto game = makePilotWorld(dataDir, o.assetsDir, o.seed);
    engine::World& world = *game;
    world.setPresenting(false);
    if (!world.scenes().start(o.scene)) return 1;
    // A run of N seconds ends once N seconds have passed (within rounding).
    const double seconds = o.seconds >= 0 ? o.seconds - 1e-9 : HUGE_VAL;
    // The callback is true on every call, so it never asks for an end; the limits are the seconds
    // and the frames. For --seconds 2 the limit is 1.999999999, so a clock that sums to just under
    // 2 does not cost an extra frame. Without --seconds it is infinite.
    const PilotLoop loop = runPilotFrames(world, [] { return true; }, seconds, o.frames);
    std::cout << "ran " << loop.frames << " frames: "
              << pilotTimes(world.time().unscaledTime, loop.wallSeconds) << "\n";
    return 0;
}

#if STUNTBIKE_HAS_DESKTOP
// The common start for each windowed mode: callers take this copy, then replace the scene where
// the mode fixes it and add their own hooks. The data folder is a separate argument because
// watching a replay must not use the player's folder.
desktop::DesktopOptions desktopOptions(const Options& o, const std::filesystem::path& dataDir) {
    desktop::DesktopOptions d;
        d.dataDir = dataDir;
        d.assetsDir = o.assetsDir;
        d.scene = o.scene;
        d.seconds = o.seconds;
        d.frames = o.frames;
        d.seed = o.seed;
        d.width = o.width;
        d.height = o.height;
        d.fullscreen = o.fullscreen;
        d.screenshot = o.screenshot;
    return d;
}
#endif

}  // namespace

// Parses the command line, then tries the modes in a fixed order, each returning its exit code:
// prefs, replay, windowed autopilots, headless autopilots, ride panel, ad card, and last the plain
// game. A windowed autopilot or replay that finds no display falls through to its headless form
// further down, so the order of the blocks matters. Refused arguments give 2.
static int runMain(int argc, char** argv) {
    CLI::App app{"stuntbike - a stunt motorbike game"};
    Options o;
    app.add_flag("--headless", o.headless, "run without a window, faster than real time");
    app.add_option("--data-dir", o.dataDir, "folder of the saved data");
    app.add_option("--assets-dir", o.assetsDir, "folder of the game's data (default: the built-in one)");
    app.add_option("--scene", o.scene, "scene to start in (default: the first of the build list)");
    // Checks the typed text before it is converted. std::stod also accepts "inf" and "nan", which
    // the finite test below turns away; they would make no usable time limit.
    const CLI::Validator finiteSeconds(
        [](std::string& v) -> std::string {
            double d = 0;
            try {
                size_t used = 0;
                d = std::stod(v, &used);
                // std::stod stops at the first character it cannot use: "5s" gives 5 with one of
                // two characters used, so comparing the lengths catches the rest.
                if (used != v.size()) return "not a number: " + v;
            } catch (const std::out_of_range&) {
                // A number too big for a double, such as 1e999, is treated as infinite so that it
                // gets the message about finite seconds and not the one about text that is no
                // number.
                d = HUGE_VAL;
            } catch (const std::exception&) {
                return "not a number: " + v;
            }
            if (!std::isfinite(d) || d < 0) return "must be a finite number of seconds, 0 or more";
            return {};
        },
        "SECONDS >= 0");
    auto* secOpt = app.add_option("--seconds", o.seconds, "run this many seconds, then exit")
                       ->check(finiteSeconds);
    app.add_option("--frames", o.frames, "run this many frames, then exit")
        ->excludes(secOpt)
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                // A leading minus is refused because -1 is the internal mark for no frame limit.
                // The empty test comes first since front() needs at least one character.
                return !v.empty() && v.front() == '-' ? "must be 0 or more" : std::string();
            },
            "FRAMES >= 0"));
    app.add_option("--seed", o.seed, "seed of the random numbers");
    app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error, critical, off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}));
    auto* autoOpt = app.add_flag("--autopilot", o.autopilot, "ride a course headless with the autopilot (with --scene Level_N: ride that waypoint loop)");
    auto* courseOpt =
        app.add_option("--course", o.course, "with --autopilot: the course number (from 0)")->needs(autoOpt);
    auto* bikeOpt =
        app.add_option("--bike", o.bike, "with --autopilot: the bike number (from 0)")->needs(autoOpt);
    // The range starts at 1, which leaves 0 free to mean that no career was asked for; the mode
    // tests below rely on that.
    app.add_option("--career", o.career,
                   "with --autopilot: play N career courses in a row from the first screen")
        ->needs(autoOpt)
        ->excludes(courseOpt)
        ->excludes(bikeOpt)
        ->check(CLI::Range(1, 17));
    app.add_flag("--buy", o.buy, "with --career: buy the cheapest bike the cash covers in the garage")
        ->needs("--career");
    app.add_flag("--fullscreen", o.fullscreen, "start in fullscreen (F11 toggles it)");
    app.add_option("--screenshot", o.screenshot, "with --frames N: write a PNG of frame N, then exit");
    auto* widthOpt = app.add_option("--width", o.width, "window width")->check(CLI::Range(64, 16384));
    auto* heightOpt = app.add_option("--height", o.height, "window height")->check(CLI::Range(64, 16384));
    // Kept as text during parsing and split into width and height only afterwards. Excluding
    // --width and --height means the size has a single source, whatever the order of the options.
    std::string windowSize;
    app.add_option("--window", windowSize, "window size as WIDTHxHEIGHT, e.g. 1024x768")
        ->excludes(widthOpt)
        ->excludes(heightOpt)
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                int w = 0, h = 0;
                return parseWindowSize(v, w, h) ? std::string() : "must be WIDTHxHEIGHT, each 64 to 16384";
            },
            "WxH"));

    // The help text lists the names from RidePanelShow::panels(), joined by a lambda that is
    // called on the spot, so a panel added there shows up here without an edit.
    app.add_option("--ride-panel", o.ridePanel,
                   "start a ride and open one of its panels (for a look or a screenshot): " +
                       [] {
                           std::string all;
                           for (const auto& p : RidePanelShow::panels()) all += (all.empty() ? "" : ", ") + p;
                           return all;
                       }())
        ->excludes(autoOpt)
        ->check(CLI::Validator(
            [](std::string& v) -> std::string { return RidePanelShow::known(v) ? std::string() : "unknown panel " + v; },
            "PANEL"));

    app.add_option("--ad-card", o.adCard,
                   "start a ride and show an ad card (for a look or a screenshot): interstitial, rewarded, banner")
        ->excludes(autoOpt)
        ->check(CLI::Validator(
            [](std::string& v) -> std::string { return AdCardShow::known(v) ? std::string() : "unknown ad card " + v; },
            "KIND"));

    app.add_option("--replay", o.replay,
                   "a recorded ride (.sbr): with --headless re-simulate it and check its result (exit 1 when it "
                   "differs, 2 when refused); in a window watch it (P pauses, Tab changes the speed)")
        ->excludes(autoOpt);

    // The words after the command are taken as typed ("-5", "[1,2,3]", a JSON
    // record are values); see prefs::parsePrefsWords.
    auto* prefsCmd = app.add_subcommand(
        "prefs", "read and write the saved preferences: list | get KEY | set KEY TYPE VALUE | "
                 "delete KEY | clear [--data-dir DIR]");
    // Parsing stops at the first word the subcommand does not know, and that word and all after it
    // are left in remaining(). The option below therefore catches --data-dir only ahead of the
    // action word, as in "prefs --data-dir X list"; later ones are left to parsePrefsWords.
    prefsCmd->prefix_command();
    prefsCmd->add_option("--data-dir", o.dataDir, "folder of the saved data");

    // The macro returns from runMain on a parse error and also on --help, with the exit code CLI11
    // picks, so nothing below runs in those cases.
    CLI11_PARSE(app, argc, argv);
    // The result can be ignored: the option's check has already accepted this same text through
    // the same function.
    if (!windowSize.empty()) parseWindowSize(windowSize, o.width, o.height);

    spdlog::set_level(spdlog::level::from_str(o.logLevel));
    const std::filesystem::path dataDir = resolveDataDir(o.dataDir);

    if (*prefsCmd) {
        // Log lines go to stderr: stdout is the command's output.
        spdlog::set_default_logger(spdlog::stderr_color_st("stuntbike"));
        spdlog::set_level(spdlog::level::from_str(o.logLevel));
        const prefs::PrefsWords words = prefs::parsePrefsWords(prefsCmd->remaining());
        if (!words.error.empty()) {
            std::cerr << "prefs: " << words.error << "\n";
            return 2;
        }
        // A folder given after the action word wins over one given before it. Both go through
        // resolveDataDir, so an empty value falls back to the environment in the same way.
        const auto dir = words.dataDir ? resolveDataDir(*words.dataDir) : dataDir;
        auto store = prefs::PrefsStore::open(dir / "prefs.db");
        return prefs::runPrefsCommand(*store, words.args, std::cout, std::cerr);
    }
    // The autopilot on a waypoint loop: --scene Level_N.
    const bool arcade = o.autopilot && o.career == 0 && o.scene.rfind("Level_", 0) == 0;
    // An option pointer tests true when the option was typed, so "--course 0" is refused here too,
    // although 0 is also the default and the number alone could not show it.
    if (arcade && (*courseOpt || *bikeOpt)) {
        std::cerr << "--course and --bike are for the stunt courses, not for " << o.scene << "\n";
        return 2;
    }
    if (o.autopilot && o.career == 0 && !arcade) {
        // A course or bike outside the ride's lists is refused before anything is written.
        const std::filesystem::path assets =
            o.assetsDir.empty() ? std::filesystem::path(STUNTBIKE_ASSETS_DIR) : std::filesystem::path(o.assetsDir);
        const auto lists = readRideLists(assets);
        if (!lists) {
            std::cerr << "cannot read the ride's course and bike lists from " << assets.string() << "\n";
            return 2;
        }
        // Numbers count from 0, so with 10 courses the last valid one is 9; 10 is refused and the
        // message names 9 as the top.
        if (o.course < 0 || o.course >= lists->courses) {
            std::cerr << "--course must be from 0 to " << lists->courses - 1 << "\n";
            return 2;
        }
        if (o.bike < 0 || o.bike >= lists->bikes) {
            std::cerr << "--bike must be from 0 to " << lists->bikes - 1 << "\n";
            return 2;
        }
    }
    // This also catches --screenshot without any --frames, since the count is then still -1. It
    // has to wait until after parsing because --frames 0 is a valid option by itself.
    if (!o.screenshot.empty() && o.frames < 1) {
        std::cerr << "--screenshot needs --frames N (N >= 1)\n";
        return 2;
    }
    // Comes before the other modes and returns in every case, so a replay wins when --ride-panel
    // or --ad-card is given as well; only --autopilot is excluded by the parser.
    if (!o.replay.empty()) {
#if STUNTBIKE_HAS_DESKTOP
        if (!o.headless) {
            // Watched in a throw-away data folder: the replayed ride pays out and unlocks as any ride.
            std::string why;
            auto tape = replay::readFile(o.replay, why);
            // The recording is checked against the current game data before a window opens. An
            // empty reason means it may be played; an unreadable file keeps the reason from
            // readFile.
            if (tape) why = ReplayPlayer::whyRefused(tape->header, engine::Assets(o.assetsDir.empty() ? STUNTBIKE_ASSETS_DIR : o.assetsDir));
            if (!why.empty()) {
                std::cout << "replay refused: " << o.replay << ": " << why << "\n";
                return 2;
            }
            // Must stay in scope until runDesktop has returned, because the window run keeps its
            // saved data under this path.
            ReplayDataFolder data;
            desktop::DesktopOptions d = desktopOptions(o, data.path);
            d.scene = "GamePlay";
            d.uiInput = false;
            // The watcher needs a World, which exists only once runDesktop calls setUp. The hooks
            // therefore share one slot that starts empty and is filled there, and the exit code is
            // read from the same slot after the run. The autopilot modes below use the same
            // pattern.
            auto watch = std::make_shared<std::unique_ptr<ReplayWatch>>();
            d.setUp = [&](engine::World& w) {
                setUpGame(w);
                *watch = std::make_unique<ReplayWatch>(w, std::move(*tape), std::cout);
                std::string refused;
                if (!(*watch)->prepare(refused)) std::cout << "replay refused: " << refused << "\n";
            };
            d.advance = [watch](engine::World&, float delta) { (*watch)->advance(delta); };
            // An empty result means there was no display, and control drops to the headless check
            // below. Otherwise a non-zero code from the window run wins, and only after a normal
            // end does the verdict on the replay become the exit code.
            if (auto code = desktop::runDesktop(d)) return *code != 0 ? *code : (*watch)->exitCode();
            spdlog::info("no display: the replay is checked headless");
        }
#endif
        // Reached with --headless, after a window run without a display, or in a build with no
        // window support. It gets the path and not the tape loaded above.
        ReplayRun run;
        run.file = o.replay;
        run.assetsDir = o.assetsDir;
        run.seed = o.seed;
        run.presenting = false;
        return runReplay(run, std::cout);
    }
#if STUNTBIKE_HAS_DESKTOP
    if (o.autopilot && o.career > 0 && !o.headless) {
        // The career in a window: menus, garage and rides, drawn as it plays.
        desktop::DesktopOptions d = desktopOptions(o, dataDir);
        // An empty scene means the first of the build list, so the career begins at the first
        // screen even if --scene was given.
        d.scene.clear();
        d.setUp = [](engine::World& w) { setUpGame(w); };
        auto pilot = std::make_shared<std::unique_ptr<CareerPilot>>();
        const int courses = o.career;
        const bool buy = o.buy;
        // Called before each frame; the result says whether to go on, so the run ends once the
        // pilot is done. The pilot is built on the first call and not in setUp, which runs before
        // the first scene.
        d.beforeFrame = [pilot, courses, buy](engine::World& w) {
            if (!*pilot) *pilot = std::make_unique<CareerPilot>(w, std::cout, courses, buy);
            (*pilot)->beforeFrame();
            return !(*pilot)->done();
        };
        // If the window closes before the first frame the slot is still empty, which is why the
        // pointer is tested first; such a run counts as not completed and gives 1, as does one
        // stopped halfway.
        if (auto code = desktop::runDesktop(d)) return *code != 0 ? *code : (*pilot && (*pilot)->completed() ? 0 : 1);
        spdlog::info("no display: the career autopilot plays headless");
    }
    // The scene is left as typed, unlike in the other autopilot modes, because its name is what
    // selects the loop.
    if (arcade && !o.headless) {
        // The loop's autopilot in a window: the same rider, drawn as it rides.
        desktop::DesktopOptions d = desktopOptions(o, dataDir);
        d.setUp = [](engine::World& w) { registerGameTypes(w.registry()); };
        auto pilot = std::make_shared<std::unique_ptr<ArcadePilot>>();
        d.beforeFrame = [pilot](engine::World& w) {
            if (!*pilot) *pilot = std::make_unique<ArcadePilot>(w, std::cout);
            (*pilot)->beforeFrame();
            return !(*pilot)->done();
        };
        if (auto code = desktop::runDesktop(d)) return *code != 0 ? *code : (*pilot && (*pilot)->completed() ? 0 : 1);
        spdlog::info("no display: the autopilot rides the loop headless");
    }
    if (o.autopilot && o.career == 0 && !arcade && !o.headless) {
        // The autopilot in a window: the same rider, drawn as it rides.
        desktop::DesktopOptions d = desktopOptions(o, dataDir);
        d.scene = "GamePlay";
        // The course and bike are handed over through the preferences, so they must be set here,
        // before the scene starts. Capturing the options by reference is fine since runDesktop
        // returns before runMain does.
        d.setUp = [&o](engine::World& w) {
            setUpGame(w);
            w.prefs().SetInt(keys::LevelNumber, o.course);
            w.prefs().SetInt(keys::BikeCostume, o.bike);
        };
        auto pilot = std::make_shared<std::unique_ptr<Autopilot>>();
        d.beforeFrame = [pilot](engine::World& w) {
            if (!*pilot) *pilot = std::make_unique<Autopilot>(w, std::cout);
            (*pilot)->beforeFrame();
            return !(*pilot)->done();
        };
        if (auto code = desktop::runDesktop(d)) return *code != 0 ? *code : (*pilot && (*pilot)->completed() ? 0 : 1);
        spdlog::info("no display: the autopilot rides headless");
    }
#endif
    // From here on the autopilots run without a window. The tests go from narrow to wide: career,
    // then loop, then any --autopilot left over. Moving the last one up would swallow the other
    // two.
    if (o.autopilot && o.career > 0) {
        CareerRun run;
        pilotOptions(o, dataDir, run);
        run.courses = o.career;
        run.buy = o.buy;
        return runCareer(run, std::cout);
    }
    if (arcade) {
        ArcadeRun run;
        pilotOptions(o, dataDir, run);
        run.scene = o.scene;
        return runArcadePilot(run, std::cout);
    }
    if (o.autopilot) {
        AutopilotRun run;
        pilotOptions(o, dataDir, run);
        run.course = o.course;
        run.bike = o.bike;
        return runAutopilot(run, std::cout);
    }
#if STUNTBIKE_HAS_DESKTOP
    // There is no headless fallback for this mode, as its purpose is to be looked at: without a
    // display it ends with 1. With --headless the option has no effect and the plain run at the
    // end is used.
    if (!o.ridePanel.empty() && !o.headless) {
        desktop::DesktopOptions d = desktopOptions(o, dataDir);
        d.scene = "GamePlay";
        const std::string panel = o.ridePanel;
        d.setUp = [panel](engine::World& w) {
            setUpGame(w);
            RidePanelShow::prepare(w.prefs(), panel);
        };
        auto show = std::make_shared<std::unique_ptr<RidePanelShow>>();
        d.beforeFrame = [show, panel](engine::World& w) {
            if (!*show) *show = std::make_unique<RidePanelShow>(w, panel);
            (*show)->beforeFrame();
            // The panel never ends the run itself, so it stays up for a look until the window
            // closes or a --seconds or --frames limit is reached.
            return true;
        };
        if (auto code = desktop::runDesktop(d)) return *code;
        spdlog::error("--ride-panel needs a display");
        return 1;
    }
    // Only reached when no ride panel was asked for, since that block returns; with both options
    // given the panel wins.
    if (!o.adCard.empty() && !o.headless) {
        desktop::DesktopOptions d = desktopOptions(o, dataDir);
        d.scene = "GamePlay";
        d.setUp = [](engine::World& w) {
            setUpGame(w);
            w.prefs().SetInt(keys::ShowTutorial, 1);
        };
        auto show = std::make_shared<std::unique_ptr<AdCardShow>>();
        const std::string kind = o.adCard;
        d.beforeFrame = [show, kind](engine::World& w) {
            if (!*show) *show = std::make_unique<AdCardShow>(w, kind);
            (*show)->beforeFrame();
            return true;
        };
        if (auto code = desktop::runDesktop(d)) return *code;
        spdlog::error("--ad-card needs a display");
        return 1;
    }
#endif
    if (!o.headless) {
#if STUNTBIKE_HAS_DESKTOP
        desktop::DesktopOptions d = desktopOptions(o, dataDir);
        d.setUp = [](engine::World& w) { setUpGame(w); };
        if (auto code = desktop::runDesktop(d)) return *code;
#else
        spdlog::warn("this build has no window front end; running headless");
#endif
        // Getting here means no window was opened, so the run is refused instead of playing N
        // frames and ending with success but no picture.
        if (!o.screenshot.empty()) {
            spdlog::error("--screenshot needs a display");
            return 1;
        }
    }
    return runHeadless(o, dataDir);
}

// The work is in runMain so that its locals, the preference store among them, are destroyed before
// the check below asks what could not be saved.
int main(int argc, char** argv) {
    int code = runMain(argc, argv);
    // Every store has closed by now; changes that could not be written are
    // lost, which a script running the game must be able to see.
    if (!prefs::PrefsStore::takeUnsavedAtClose().empty() && code == 0) {
        // Only a run that would have reported success is changed to 3; one that already failed
        // keeps its own code, which says more about what went wrong.
        spdlog::error("exiting with code 3: changes made in this run could not be saved (see above)");
        code = 3;
    }
    return code;
}
