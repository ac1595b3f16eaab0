/*
 * Rides a recorded replay again in a World and tells whether it ends the same. start() refuses
 * tapes that cannot match, sets the preferences, hands the tape to ReplayRecorder through a shared
 * feed, starts the scene, and puts the recorded clock back. After that stepFrame() runs one
 * recorded frame at a time until finished(), and same() and report() compare what the feed
 * gathered with the recording. runReplay does the whole of it for one file on a temporary data
 * folder and returns an exit code.
 */
#include "gameplay/ReplayPlayer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <spdlog/spdlog.h>

#include "engine/Assets.h"
#include "foundation/PrefKeys.h"
#include "gameplay/GameManager.h"
#include "gameplay/PilotRun.h"
#include "gameplay/Spawner.h"
#include "prefs/PrefsStore.h"

namespace {

// Nine significant digits are enough to tell any two floats apart, so level times that differ in
// their last bit also print differently.
std::string seconds(float s) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g s", static_cast<double>(s));
    return buf;
}

const char* outcomeName(replay::Outcome o) {
    switch (o) {
        case replay::Outcome::Completed: return "completed";
        case replay::Outcome::Failed: return "failed";
        case replay::Outcome::None: break;
    }
    return "no result";
}

void printResult(std::ostream& out, const char* what, const replay::Result& r) {
    out << what << ": " << outcomeName(r.outcome) << ", level time " << seconds(r.levelTime) << ", checkpoints "
        << r.checkpoints << ", bonuses: time " << r.timeBonus << ", stunt " << r.stuntBonus << ", checkpoint "
        << r.savePointBonus << ", air time " << r.airTimeBonus << ", total " << r.totalBonus << "\n";
}

// Exact on purpose: a replay one bit off in its level time counts as different, and 0.0 does not
// match -0.0.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// The feed is shared because playNext hands the same object to the recorder; what is noted there
// during the ride is what same() and report() read here.
ReplayPlayer::ReplayPlayer(engine::World& world, replay::Replay tape)
    : world_(world), feed_(std::make_shared<ReplayFeed>()) {
    feed_->tape = std::move(tape);
}

// An empty answer means the ride may be replayed. The checks on the header alone come first, then
// those that must read and hash asset files.
std::string ReplayPlayer::whyRefused(const replay::Header& h, const engine::Assets& assets) {
    if (h.gameVersion != replay::gameVersion())
        return "the replay was made by version " + h.gameVersion + " of the game, this is version " +
               replay::gameVersion() + ": the same inputs need not ride the same";
    if (h.resumed) return "the ride began at a saved position: only whole rides can be replayed";
    if (h.courseFile.empty()) return "the replay names no course file";
    const auto hash = replay::hashFile(assets.resolve(h.courseFile));
    if (!hash) return "the course file " + h.courseFile + " is not there any more";
    if (*hash != h.courseHash)
        return "the course file " + h.courseFile + " has changed since the replay was made";
    // The bike's machine (its masses, springs, tyres) rides as much as the course.
    if (!h.bikeFile.empty()) {
        // The hash follows the chain of templates, so a change in a file the bike is built from
        // refuses the replay too.
        const auto bike =
            replay::hashTemplate(assets.resolve(h.bikeFile), [&](const std::string& p) { return assets.resolve(p); });
        if (!bike) return "the bike file " + h.bikeFile + " is not there any more";
        if (*bike != h.bikeHash) return "the bike file " + h.bikeFile + " has changed since the replay was made";
    }
    return {};
}

// Must run before the scene starts. On refusal neither the preferences nor the recorder have been
// touched.
bool ReplayPlayer::prepare(std::string& why) {
    const replay::Header& h = feed_->tape.header;
    why = whyRefused(h, world_.assets());
    if (!why.empty()) return false;
    prefs::PrefsStore& store = world_.prefs();
    store.SetInt(keys::LevelNumber, h.course);
    // The two keys differ by one letter: BikeCostume takes the bike's number, BikerCostume the
    // costume.
    store.SetInt(keys::BikeCostume, h.bike);
    store.SetInt(keys::BikerCostume, h.costume);
    // Inverted: a ride that began on the tutorial panel needs 0 here.
    store.SetInt(keys::ShowTutorial, h.tutorial ? 0 : 1);
    store.SetInt(keys::FromMainMenu, 0);
    ReplayRecorder::playNext(feed_);
    return true;
}

bool ReplayPlayer::begin(std::string& why) {
    // Withdrawn first, so that no way out of this method leaves the tape waiting for a later
    // scene.
    ReplayRecorder::playNext(nullptr);
    const replay::Header& h = feed_->tape.header;
    if (!ReplayRecorder::playing()) {
        why = "the ride's scene has no replay recorder";
        return false;
    }
    // The preferences only ask for a course and bike; this compares what the scene settled on with
    // the header before a frame is run.
    const auto* s = world_.FindObjectOfType<ChangePlayerInGamePlayTest>();
    if (!s || s->courseFile() != h.courseFile || ChangePlayerInGamePlayTest::LevelNumber != h.course ||
        ChangePlayerInGamePlayTest::PlayerNumber != h.bike) {
        why = "this game has no course " + std::to_string(h.course) + " of file " + h.courseFile + " and bike " +
              std::to_string(h.bike);
        return false;
    }
    // The recorded clock was taken when the ride's scene was built, so it goes back after the
    // scene has started and before the first step.
    engine::Time& t = world_.time();
    t.time = h.clock.time;
    t.unscaledTime = h.clock.unscaledTime;
    t.fixedTime = h.clock.fixedTime;
    t.frameCount = h.clock.frameCount;
    t.timeScale = h.clock.timeScale;
    world_.setStepRemainder(h.clock.stepRemainder);
    // Until this is set stepFrame does nothing, so a ride that failed a check above cannot be
    // stepped.
    begun_ = true;
    ReplayRecorder::actionsAfterFrame();  // what was done before the first frame
    return true;
}

bool ReplayPlayer::start(std::string& why) {
    if (!prepare(why)) return false;
    if (!world_.scenes().start("GamePlay", &why)) {
        // begin() is not reached on this path, so the feed has to be withdrawn here.
        ReplayRecorder::playNext(nullptr);
        return false;
    }
    return begin(why);
}

// finished() is asked first because framesRun_ would then point past the last frame; 0 stands for
// no frame left.
float ReplayPlayer::nextDelta() const {
    return finished() ? 0.f : feed_->tape.frames[framesRun_];
}

// Actions recorded between two frames are due after the world's step and before the next one, so
// the two calls must stay in this order.
void ReplayPlayer::stepFrame() {
    if (!begun_ || finished()) return;
    world_.step(feed_->tape.frames[framesRun_++]);
    ReplayRecorder::actionsAfterFrame();
}

bool ReplayPlayer::same() const {
    const ReplayFeed& f = *feed_;
    const replay::Result& want = f.tape.result;
    // A recording may itself have no result. It is matched by a replay without one, provided the
    // path held and the inputs did not run out.
    if (!f.result) return want.outcome == replay::Outcome::None && f.divergedAtStep < 0 && !f.ranOut;
    const replay::Result& got = *f.result;
    // The same result is not enough: the tape must be played out, with its recorded steps used
    // exactly and no departure from the path.
    return finished() && got.outcome == want.outcome && sameBits(got.levelTime, want.levelTime) &&
           got.checkpoints == want.checkpoints && got.timeBonus == want.timeBonus &&
           got.stuntBonus == want.stuntBonus && got.savePointBonus == want.savePointBonus &&
           got.airTimeBonus == want.airTimeBonus && got.totalBonus == want.totalBonus &&
           f.nextStep == f.tape.steps.size() && !f.ranOut && f.divergedAtStep < 0;
}

void ReplayPlayer::report(std::ostream& out) const {
    const ReplayFeed& f = *feed_;
    const replay::Header& h = f.tape.header;
    out << "replay: course " << h.course << " (" << h.courseFile << "), bike " << h.bike << ", costume "
        << h.costume << ", game " << h.gameVersion << ", " << f.tape.frames.size() << " frames, "
        << f.tape.steps.size() << " physics steps, " << f.tape.events.size() << " panel actions\n";
    printResult(out, "recorded", f.tape.result);
    if (f.result) printResult(out, "replayed", *f.result);
    else out << "replayed: no result\n";
    if (f.divergedAtStep >= 0)
        out << "the replayed bike left the recorded path at step " << f.divergedAtStep << " ("
            << seconds(static_cast<float>(f.divergedAtStep) * engine::Time::kFixedDelta) << " into the ride)\n";
    // A "+" after the count marks a ride that asked for more steps than were recorded.
    if (f.ranOut || f.nextStep != f.tape.steps.size())
        out << "the replayed ride ran " << f.nextStep << (f.ranOut ? "+" : "") << " of " << f.tape.steps.size()
            << " recorded physics steps\n";
    out << (same() ? "same result as recorded" : "DIFFERENT result from the recording") << "\n";
}

ReplayDataFolder::ReplayDataFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "stuntbike-replay-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, hence the writable data(). On failure
    // `path` stays empty, which runReplay tests.
    if (::mkdtemp(tmpl.data())) path = tmpl;
}

ReplayDataFolder::~ReplayDataFolder() {
    // The error_code form of remove_all is used so that a failed removal does not throw out of a
    // destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

// Returns 0 for the same result, 1 for a different one, and 2 when the ride could not be replayed.
int runReplay(const ReplayRun& run, std::ostream& out) {
    std::string why;
    auto tape = replay::readFile(run.file, why);
    if (!tape) {
        out << "replay refused: " << run.file.string() << ": " << why << "\n";
        return 2;
    }
    // Declared outside the block that holds the World, so the World is destroyed before its folder
    // is removed.
    ReplayDataFolder data;
    if (data.path.empty()) {
        out << "replay: cannot make a temporary data folder\n";
        return 2;
    }
    int code = 2;
    {
        auto game = makePilotWorld(data.path, run.assetsDir, run.seed);
        engine::World& world = *game;
        world.setPresenting(run.presenting);
        // The tape is moved into the player, so from here on it is read through player.feed().
        ReplayPlayer player(world, std::move(*tape));
        if (!player.start(why)) {
            out << "replay refused: " << run.file.string() << ": " << why << "\n";
        } else {
            // The time covers the frames alone, without loading the scene or printing the report.
            const auto t0 = std::chrono::steady_clock::now();
            while (!player.finished()) player.stepFrame();
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            player.report(out);
            double simulated = 0;
            for (float d : player.feed().tape.frames) simulated += d;
            out << "re-simulated: " << pilotTimes(simulated, wall) << "\n";
            code = player.same() ? 0 : 1;
        }
        // Sent after a refused start as well as after a finished ride, while the World still
        // exists.
        world.sendApplicationQuit();
    }
    return code;
}
