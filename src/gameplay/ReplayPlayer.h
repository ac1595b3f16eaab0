#pragma once
// Plays a replay back in a World: sets the recorded ride up (course, bike,
// costume, tutorial) in the World's store, hands the replay to the
// "GamePlay" scene's ReplayRecorder (which feeds its inputs to the bike in
// every physics step instead of the player's), puts the clock where the
// recording's was, and runs the recorded frames one by one with the actions
// recorded between them. Then the replayed ride's result is held against the
// recorded one.
//
// A replay made by another version of the game, of a ride that began at a
// saved position, or on a course or bike file that has changed since, is
// refused with the reason: it would not ride the same.
//
// The store it writes to should be a throw-away one (runReplay uses a
// temporary data folder): the replayed ride pays out and unlocks as any ride.
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/World.h"
#include "gameplay/ReplayRecorder.h"

class ReplayPlayer {
public:
    ReplayPlayer(engine::World& world, replay::Replay tape);

    // Why this game would not ride the replay the same; empty when it would.
    static std::string whyRefused(const replay::Header& h, const engine::Assets& assets);

    // Before "GamePlay" loads: refuses (false, why) or sets the ride up.
    bool prepare(std::string& why);
    // Once "GamePlay" is loaded, before its first frame: checks the scene
    // took the replay and built the recorded course, and sets the clock.
    bool begin(std::string& why);
    // prepare, load "GamePlay", begin.
    bool start(std::string& why);

    bool finished() const { return framesRun_ >= feed_->tape.frames.size(); }
    // Runs the next recorded frame, then the actions recorded after it.
    void stepFrame();
    float nextDelta() const;
    size_t framesRun() const { return framesRun_; }
    const ReplayFeed& feed() const { return *feed_; }

    // The replayed ride against the recording: outcome, level time (to the
    // bit), checkpoints, every bonus (the ride's random draws start from the
    // recorded seed), the number of physics steps, and the bike's poses on
    // the way.
    bool same() const;
    void report(std::ostream& out) const;

private:
    engine::World& world_;
    std::shared_ptr<ReplayFeed> feed_;
    size_t framesRun_ = 0;
    bool begun_ = false;
};

// A fresh temporary data folder for a replayed ride, removed when it goes
// (empty path when none could be made).
struct ReplayDataFolder {
    std::filesystem::path path;
    ReplayDataFolder();
    ~ReplayDataFolder();
    ReplayDataFolder(const ReplayDataFolder&) = delete;
    ReplayDataFolder& operator=(const ReplayDataFolder&) = delete;
};

struct ReplayRun {
    std::filesystem::path file;
    std::filesystem::path assetsDir;  // empty: the built-in one
    uint64_t seed = 1;
    bool presenting = true;  // engine::World::presenting; the headless command turns it off
};

// Re-simulates a replay headless in a temporary data folder and prints the
// result. 0: the same result as recorded; 1: a different one; 2: refused
// (unreadable, damaged, another version, a changed course).
int runReplay(const ReplayRun& run, std::ostream& out);
