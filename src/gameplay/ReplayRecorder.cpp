/*
 * Writes a ride into tape_ step by step, or feeds a recorded one back, depending on whether Awake
 * finds a feed left by playNext. The bike calls stepInputs through the hook set in Start, while
 * the run controller and the checkpoints reach the scene's recorder through the static instance.
 * closed_ is a one-way switch that ends recording: an overlong ride, no usable bike, a restart or
 * the result sets it. In playback the position and the outcome live in the shared ReplayFeed, so
 * its other holder can read them after the scene is gone.
 */
#include "gameplay/ReplayRecorder.h"

#include <spdlog/spdlog.h>

#include "engine/Assets.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "gameplay/BestRuns.h"
#include "gameplay/BikeLink.h"
#include "gameplay/GameManager.h"
#include "gameplay/RideEffects.h"
#include "gameplay/Spawner.h"
#include "physics/Rigidbody.h"
#include "prefs/PrefsStore.h"
#include "vehicle_kit/VehicleController.h"

using replay::Event;
using replay::Phase;

engine::Ref<ReplayRecorder> ReplayRecorder::instance;

namespace {
// Holds the feed between playNext and the next Awake. Awake moves it out, which leaves null here,
// so one feed serves one scene and the scene after it records again.
std::shared_ptr<ReplayFeed>& pendingFeed() {
    static std::shared_ptr<ReplayFeed> feed;
    return feed;
}

// Where a point of the frame comes in order: inside frame f before the
// run's timer, after it, then after the frame.
uint64_t orderOf(uint32_t frame, Phase p) {
    // Three ranks per frame give one rising number: after the timer in frame 5 is 5 * 3 + 1 = 16,
    // after that frame is 17, and before the timer in frame 6 is 18. The 64-bit cast keeps large
    // frame numbers from wrapping.
    const int rank = p == Phase::BeforeRunUpdate ? 0 : p == Phase::AfterRunUpdate ? 1 : 2;
    return static_cast<uint64_t>(frame) * 3 + static_cast<uint64_t>(rank);
}
}  // namespace

void ReplayRecorder::playNext(std::shared_ptr<ReplayFeed> feed) { pendingFeed() = std::move(feed); }

bool ReplayRecorder::playing() {
    const ReplayRecorder* r = instance.get();
    return r && r->feed_;
}

void ReplayRecorder::Awake() {
    instance = this;
    feed_ = std::move(pendingFeed());
    engine::World& w = world();
    const engine::Time& t = w.time();
    baseFrame_ = t.frameCount;
    replay::Header& h = tape_.header;
    h.gameVersion = replay::gameVersion();
    h.clock = {t.time, t.unscaledTime, t.fixedTime, w.stepRemainder(), t.frameCount, t.timeScale};
    prefs::PrefsStore& store = w.prefs();
    h.course = store.GetInt(keys::LevelNumber);
    h.bike = store.GetInt(keys::BikeCostume);
    h.costume = store.GetInt(keys::BikerCostume);
    // A missing tutorial key counts as tutorial on, the same as a stored 0.
    h.tutorial = !store.HasKey(keys::ShowTutorial) || store.GetInt(keys::ShowTutorial) == 0;
    // Both flags must be 1. The second key carries the course number, so h.course has to be read
    // first.
    h.resumed = store.GetInt(keys::FromMainMenu) == 1 &&
                store.GetInt(keys::withNumber(keys::LoadData, h.course)) == 1;
    // stepInputs divides by this value, so it must not be 0; the upper bound also keeps it within
    // 16 bits.
    h.poseEvery = static_cast<uint16_t>(std::clamp(poseEvery, 1, 1000));
    if (feed_) {
        // The player puts the clock where the recording's was before the first frame.
        h.poseEvery = feed_->tape.header.poseEvery;
        // Recorded events are numbered from the recording's base frame, so playback must count
        // from the same one, not from the World's count at this moment.
        baseFrame_ = feed_->tape.header.clock.frameCount;
        h.randomSeed = feed_->tape.header.randomSeed;
    } else {
        // The drawn number becomes the seed of the whole ride and is stored in the header, which
        // is what lets a playback start from it.
        h.randomSeed = w.random().next();
    }
    // From here on the ride draws the same numbers when it is replayed.
    w.random().seed(h.randomSeed);
}

void ReplayRecorder::Start() {
    replay::Header& h = tape_.header;
    if (const auto* s = world().FindObjectOfType<ChangePlayerInGamePlayTest>()) {
        // The numbers the spawner settled on (a bad stored one reads as 0).
        h.course = ChangePlayerInGamePlayTest::LevelNumber;
        // Replaces the number Awake read from the store, so the header names what was really
        // spawned. A bike number outside the spawner's list skips the bike's file and hash.
        h.bike = ChangePlayerInGamePlayTest::PlayerNumber;
        h.courseFile = s->courseFile();
        if (const auto hash = replay::hashFile(world().assets().resolve(h.courseFile))) h.courseHash = *hash;
        if (h.bike >= 0 && static_cast<size_t>(h.bike) < s->Players.size()) {
            h.bikeFile = s->Players[static_cast<size_t>(h.bike)].path;
            const engine::Assets& assets = world().assets();
            if (const auto hash = replay::hashTemplate(assets.resolve(h.bikeFile),
                                                       [&](const std::string& p) { return assets.resolve(p); }))
                h.bikeHash = *hash;
        }
    }
    // Only a VehicleController has the step hook; with any other vehicle, or none, the tape is
    // closed at once.
    auto* v = dynamic_cast<vehicle_kit::VehicleController*>(bikelink::findVehicle(world()));
    if (!v) {
        closed_ = true;  // nothing to ride, nothing to record
        return;
    }
    bike_ = v;
    // The hook holds a Ref, not a raw this, and checks it on every call, so a hook that outlives
    // the recorder does nothing.
    v->onStepInputs = [self = engine::Ref<ReplayRecorder>(this)](vehicle_kit::VehicleController& b) {
        if (ReplayRecorder* r = self.get()) r->stepInputs(b);
    };
    if (feed_) v->useDeviceInput = false;
}

void ReplayRecorder::OnDestroy() {
    if (auto* v = dynamic_cast<vehicle_kit::VehicleController*>(bike_.get())) v->onStepInputs = nullptr;
}

// A frame may pass without a physics step or an action; this call makes sure its length is written
// down too.
void ReplayRecorder::Update() { catchUpFrame(); }

// With a base of 100 and a World count of 103 this gives 3. The comparison guards the unsigned
// subtraction, which would wrap to a huge number if the count were below the base.
uint32_t ReplayRecorder::frameIndex() const {
    const uint64_t n = world().time().frameCount;
    return n > baseFrame_ ? static_cast<uint32_t>(n - baseFrame_) : 0;
}

// Brings tape_.frames up to the current frame. Further calls in the same frame add nothing,
// because the size already equals frameIndex(), so each caller can use it freely before writing
// its own data.
void ReplayRecorder::catchUpFrame() {
    if (closed_ || feed_) return;
    const uint32_t frames = frameIndex();
    if (frames > replay::kMaxFrames || tape_.steps.size() >= replay::kMaxSteps ||
        tape_.events.size() >= replay::kMaxEvents) {
        spdlog::info("replay: the ride is longer than a replay holds; it is not recorded further");
        closed_ = true;
        return;
    }
    // Every part of a frame sees the same delta, so whoever comes first in
    // the frame writes it down.
    while (tape_.frames.size() < frames) tape_.frames.push_back(world().time().unscaledDeltaTime);
}

void ReplayRecorder::stepInputs(vehicle_kit::VehicleController& v) {
    // Counts steps from 0 in both modes, so a step number means the same in a recording and in its
    // playback.
    const size_t step = stepCount_++;
    const bool poseStep = step % tape_.header.poseEvery == 0;
    // The pose is taken before this step's inputs are applied. Without a rigidbody the blank pose
    // is still stored, so that entry k keeps belonging to step k * poseEvery.
    replay::Pose pose;
    if (poseStep)
        if (const physics::Rigidbody* rb = v.rigidbody()) pose = {rb->position(), rb->rotation()};
    RideEffects* fx = RideEffects::instance.get();
    if (feed_) {
        replay::StepInput in;
        // When the recorded steps run out the bike gets a blank StepInput and ranOut remembers it;
        // the ride itself goes on.
        if (feed_->nextStep < feed_->tape.steps.size()) in = feed_->tape.steps[feed_->nextStep++];
        else feed_->ranOut = true;
        v.throttleInput = in.throttle;
        v.brakeInput = in.brake;
        v.steerInput = in.steer;
        v.handbrakeInput = in.handbrake;
        if (fx) fx->replayNitro = in.nitro ? 1 : 0;
        // With a pose every 10 steps, step 30 is held against poses[3]. Only the first mismatch is
        // kept, since later ones usually follow from it.
        const size_t k = step / tape_.header.poseEvery;
        if (poseStep && feed_->divergedAtStep < 0 && k < feed_->tape.poses.size() && !feed_->tape.poses[k].same(pose))
            feed_->divergedAtStep = static_cast<long>(step);
        return;
    }
    if (closed_) return;
    catchUpFrame();
    tape_.steps.push_back({v.throttleInput, v.brakeInput, v.steerInput, v.handbrakeInput, fx && fx->nitroHeld()});
    if (poseStep) tape_.poses.push_back(pose);
    // Runs alternate standing (odd count of runs so far) and running.
    const GameManager* gm = GameManager::_instance.get();
    const bool running = gm && gm->levelClockRunning();
    auto& runs = tape_.clockRuns;
    if (runs.empty()) runs.push_back(0);
    // clockRuns holds run lengths, beginning with a standing one: 3 steps standing, 5 running and
    // 2 standing give {3, 5, 2}. If the clock runs from the first step, the list begins {0, 1},
    // the 0 keeping the alternation right. Without a run controller the clock counts as standing.
    if ((runs.size() % 2 == 0) != running) runs.push_back(0);
    ++runs.back();
}

// stepCount_ has already been raised for a step whose hook has run, so the passage stores how many
// steps have begun, not the index of the last one. Negative checkpoint numbers are dropped because
// the field is unsigned.
void ReplayRecorder::notePassed(int checkpoint, float levelTime) {
    ReplayRecorder* r = instance.get();
    if (!r || r->closed_ || r->feed_ || checkpoint < 0) return;
    r->tape_.passages.push_back({static_cast<uint32_t>(checkpoint), static_cast<uint32_t>(r->stepCount_), levelTime});
}

// Stores a panel action with its frame and its place in that frame. The phase comes from
// tickedFrame_: if the timer has already ticked in the current frame, the action came after it. A
// restart is written first and then closes the tape, so a later rideOver saves nothing.
void ReplayRecorder::note(Event e) {
    ReplayRecorder* r = instance.get();
    if (!r || r->closed_ || r->feed_) return;
    r->catchUpFrame();
    engine::World& w = r->world();
    const Phase phase = !w.inFrame()                              ? Phase::AfterFrame
                        : r->tickedFrame_ == w.time().frameCount ? Phase::AfterRunUpdate
                                                                  : Phase::BeforeRunUpdate;
    r->tape_.events.push_back({r->frameIndex(), e, phase});
    if (e == Event::Restart) r->closed_ = true;
}

void ReplayRecorder::beforeRunTimer() {
    if (ReplayRecorder* r = instance.get(); r && r->feed_) r->takeActions(Phase::BeforeRunUpdate);
}

void ReplayRecorder::afterRunTimer() {
    ReplayRecorder* r = instance.get();
    if (!r) return;
    // Set in both modes, since a recording needs it in note() to tell the two phases inside a
    // frame apart.
    r->tickedFrame_ = r->world().time().frameCount;
    if (r->feed_) r->takeActions(Phase::AfterRunUpdate);
}

void ReplayRecorder::actionsAfterFrame() {
    if (ReplayRecorder* r = instance.get(); r && r->feed_) r->takeActions(Phase::AfterFrame);
}

void ReplayRecorder::takeActions(Phase phase) {
    GameManager* gm = GameManager::_instance.get();
    // Without a run controller the events stay queued; the <= below picks them up at a later
    // point.
    if (!gm) return;
    const uint64_t now = orderOf(frameIndex(), phase);
    const auto& events = feed_->tape.events;
    // An action whose point has come (or passed unseen) is taken now, in order.
    while (feed_->nextEvent < events.size() &&
           orderOf(events[feed_->nextEvent].frame, events[feed_->nextEvent].phase) <= now) {
        // The cursor moves on before the action runs, so the same event cannot be taken twice if
        // the action leads back here.
        const Event e = events[feed_->nextEvent++].event;
        switch (e) {
            case Event::Start: gm->OnButtonLetsPlay(); break;
            case Event::Pause: gm->OnButtonPause(); break;
            case Event::Resume: gm->OnButtonResume(); break;
            case Event::Revive: gm->AfterVideoComplete(); break;
            case Event::SkipFireworks: gm->OnButtonSkipFireWorks(); break;
            case Event::Restart: gm->OnButtonRestart(); break;
        }
        // Reads the static, not a member: once the scene has ended this object may be gone, and
        // the loop condition would go through its feed_.
        if (!instance) return;  // the action ended the scene
    }
}

// Copies the result from the run controller. Complete is tested before failed, so it wins if both
// flags are set. A playback keeps the first result and ignores later calls; a recording closes
// before it saves, so a second call does not write the files again.
void ReplayRecorder::rideOver() {
    ReplayRecorder* r = instance.get();
    const GameManager* gm = GameManager::_instance.get();
    if (!r || !gm) return;
    replay::Result res;
    res.outcome = gm->IsLevelComplete ? replay::Outcome::Completed
                  : gm->IsLevelFail   ? replay::Outcome::Failed
                                      : replay::Outcome::None;
    res.levelTime = gm->HiddenTimer;
    res.checkpoints = gm->SavePointCounter;
    res.timeBonus = gm->TimeBonus;
    res.stuntBonus = gm->StuntBonus;
    res.savePointBonus = gm->SavePointBonus;
    res.airTimeBonus = gm->AirTimeBonus;
    res.totalBonus = gm->TotalBonus;
    if (r->feed_) {
        if (!r->feed_->result) r->feed_->result = res;
        return;
    }
    if (r->closed_) return;
    r->catchUpFrame();
    r->tape_.result = res;
    r->closed_ = true;
    r->keep();
}

// The files are written (and synced) on the world's file worker, so the
// finish does not wait for the disk; the ghost waits for them before it reads.
void ReplayRecorder::keep() {
    // The folder and the tape are copied into the job, because the recorder can be destroyed
    // before the worker gets to it. A failed write of the last ride does not stop the offer as
    // best run; both outcomes go into the notes.
    world().fileJobs().post([dir = world().dataDir(), tape = tape_](engine::FileJobs::Notes& notes) {
        std::string why;
        if (!replay::writeFile(bestruns::lastFile(dir), tape, why))
            notes.push_back({spdlog::level::warn, "replay: " + why});
        const bestruns::Kept k = bestruns::offer(dir, tape, &why, &notes);
        notes.push_back({spdlog::level::info,
                         fmt::format("replay: course {} bike {}, {:.3f} s: {}{}{}", tape.header.course,
                                     tape.header.bike, tape.result.levelTime, bestruns::keptName(k),
                                     why.empty() ? "" : ": ", why)});
    });
}
