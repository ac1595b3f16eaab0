#pragma once
// The ride's tape: on the run controller's object in "GamePlay", it records
// the ride for a replay, or plays one back. Both go through one place, the
// bike's step hook (VehicleController::onStepInputs): in every physics step
// the recorder reads the inputs the bike is about to use there, and a
// playback writes the recorded ones in their place, so the player's pedals
// never reach a replayed bike. Around it the tape keeps each frame's length,
// the panel actions the run controller reports (with where in the frame they
// happened), the bike's pose every few steps, whether the level clock ran in
// each step, the checkpoints passed, and at the end the result.
//
// When the run controller has the ride's result, a recorded ride is written
// to the data folder as the last ride, and as the best run of its course and
// bike when it completed faster than the one kept (BestRuns). A restart ends
// the recording (nothing is kept) and the reloaded scene starts a new one.
//
// A playback is handed over before the scene is built (playNext); the
// ReplayPlayer drives its frames. While it plays, the run controller takes no
// keys and the recorder keeps nothing.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "gameplay/ReplayFile.h"

namespace vehicle_kit {
class VehicleController;
}

// A replay being played back, and what the replayed ride did.
struct ReplayFeed {
    replay::Replay tape;
    size_t nextStep = 0;   // steps fed so far
    size_t nextEvent = 0;  // actions taken so far
    // Set when the replayed ride's result was computed.
    std::optional<replay::Result> result;
    // The first step whose pose is not the recorded one (-1: none), and
    // whether the ride asked for more steps than were recorded.
    long divergedAtStep = -1;
    bool ranOut = false;
};

class ReplayRecorder : public engine::Component {
public:
    static engine::Ref<ReplayRecorder> instance;

    int poseEvery = 10;  // a pose every this many physics steps (from 1)

    // The next "GamePlay" scene plays this back instead of recording.
    static void playNext(std::shared_ptr<ReplayFeed> feed);

    // Called by the run controller: a panel action that changes the ride;
    // its frame update's start and the moment after its timer ticked (where
    // a playback takes the actions recorded at those points); the result.
    static void note(replay::Event e);
    static void beforeRunTimer();
    static void afterRunTimer();
    static void rideOver();
    // Called by a checkpoint when the bike passes it: its place in the
    // course and the level time then.
    static void notePassed(int checkpoint, float levelTime);
    // Called by the ReplayPlayer after each frame: the actions recorded
    // between that frame and the next.
    static void actionsAfterFrame();
    // A replay drives this ride.
    static bool playing();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    const replay::Replay& tape() const { return tape_; }
    bool closed() const { return closed_; }
    // The frames the ride has run, the current one included.
    uint32_t frameIndex() const;
    // The per-step work at the bike's step hook (public for the benchmark).
    void stepInputs(vehicle_kit::VehicleController& v);

private:
    void catchUpFrame();
    void takeActions(replay::Phase phase);
    void keep();

    replay::Replay tape_;
    std::shared_ptr<ReplayFeed> feed_;
    uint64_t baseFrame_ = 0;   // the World's frame count when the scene was built
    uint64_t tickedFrame_ = 0; // the frame in which the run's timer last ticked
    bool closed_ = false;      // the result is in, or the ride restarted
    size_t stepCount_ = 0;
    engine::Ref<engine::Component> bike_;
};
