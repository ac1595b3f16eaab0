/*
 * Plays the menus by pressing buttons found by their path, and hands each race to an Autopilot.
 * beforeFrame is the entry: it notes scene changes, lets a running ride have the frame to itself,
 * and otherwise makes at most one press chosen by the scene. That press sets waitUntil_, which
 * holds the next decision back for half a second, so the flow is a chain of small steps read anew
 * from the screen. runCareer builds the world, drives the pilot and turns its count into an exit
 * code.
 */
#include "gameplay/CareerPilot.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "foundation/PrefKeys.h"
#include "gameplay/PilotRun.h"
#include "prefs/PrefsStore.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "ui/UiFocus.h"
#include "ui/UiLayout.h"

namespace {
constexpr int kCareerLevels = 17;
constexpr const char* kAgree = "Canvas/PrivacyPanel/Agree";
constexpr const char* kCareer = "Canvas/MainMenuPanel/Career";
constexpr const char* kCareerPane = "Canvas/CareerPane";
constexpr const char* kLoginDone = "Canvas/LoginPanel/Done";
constexpr const char* kGarage = "Canvas/CarSelectionPanel";
constexpr const char* kStart = "Canvas/CarSelectionPanel/Start";
constexpr const char* kNext = "Canvas/CarSelectionPanel/Next";
constexpr const char* kBuy = "Canvas/CarSelectionPanel/Buy";
constexpr const char* kBikeName = "Canvas/CarSelectionPanel/BikeName";
constexpr const char* kPrice = "Canvas/CarSelectionPanel/Price/Value";
constexpr const char* kDailyClaim = "Canvas/DailyReward/DailyRewardPanel/Frame/Claim";
constexpr const char* kAdClose = "AdInterstitial/Card/Close";
constexpr const char* kDailyOk = "Canvas/DailyReward/DailyRewardPanel/Frame/RewardTextPanel/Box/Ok";
}  // namespace

void CareerPilot::say(const std::string& what) {
    out_ << "[" << std::fixed;
    out_.precision(2);
    out_ << world_.time().unscaledTime << " s] " << what << "\n";
}

bool CareerPilot::usable(const std::string& path) {
    engine::GameObject* go = world_.FindByPath(path);
    auto* b = go && go->activeInHierarchy() ? go->GetComponent<ui::Button>() : nullptr;
    if (!b || !b->usable()) return false;
    // Only what a player could press: not hidden under a dialog drawn above
    // it. The screen is looked at once a frame (and again after a press).
    if (!reachableKnown_ || reachableFrame_ != world_.time().frameCount) {
        reachable_.clear();
        const ui::UiLayout layout = ui::layoutUi(world_, 1280.f, 720.f);
        for (const ui::FocusTarget& t : ui::focusTargets(layout, false)) reachable_.push_back(t.button);
        reachableFrame_ = world_.time().frameCount;
        reachableKnown_ = true;
    }
    // The stored pointers are compared and never followed.
    return std::find(reachable_.begin(), reachable_.end(), b) != reachable_.end();
}

bool CareerPilot::press(const std::string& path) {
    if (!usable(path)) return false;
    world_.FindByPath(path)->GetComponent<ui::Button>()->click();
    reachableKnown_ = false;  // the press may have changed the screen
    // Give the next screen a moment, as a player's eye would.
    waitUntil_ = world_.time().unscaledTime + 0.5;
    return true;
}

void CareerPilot::menu() {
    engine::GameObject* pane = world_.FindByPath(kCareerPane);
    // Start was pressed and the next scene has yet to come up; another press now could open
    // something else. The scene change clears the flag.
    if (raceStarted_) return;
    // The day's reward covers the menu at start: take it and close it.
    if (press(kDailyClaim)) {
        say("daily reward: claim");
        return;
    }
    if (press(kDailyOk)) {
        say("daily reward: ok");
        return;
    }
    // The rider profile asks once for a name: a guest will do.
    if (press(kLoginDone)) {
        say("profile: done");
        return;
    }
    if (engine::GameObject* g = world_.FindByPath(kGarage); g && g->activeInHierarchy()) {
        // While shopping uses the frame Start has to wait, or the race would begin before the
        // purchase.
        if (shop()) return;
    } else {
        // Leaving the garage rearms the shopping, so the next visit looks through the bikes again.
        shop_ = Shop::Idle;
    }
    if (usable(kStart)) {
        // The garage on the way to the race: the bike on show will do.
        if (press(kStart)) {
            say("garage: start");
            raceStarted_ = true;
        }
        return;
    }
    if (pane && pane->activeInHierarchy()) {
        // The pane can be open with the goal already reached; without this test one course too
        // many would be started.
        if (completed()) {
            done_ = true;
            return;
        }
        // The newest open course: the last level button that takes presses.
        for (int n = kCareerLevels; n >= 1; --n) {
            // Counting down from 17, the first level that takes a press is the highest open one:
            // with 1 to 4 open that is Level4. If none can be pressed yet, a later frame tries
            // again.
            const std::string level = std::string(kCareerPane) + "/Levels/Level" + std::to_string(n);
            if (usable(level)) {
                if (press(level)) {
                    startedCourse_ = n;
                    say("career: course " + std::to_string(n));
                }
                return;
            }
        }
        return;
    }
    if (completed()) {
        done_ = true;
        return;
    }
    if (press(kCareer)) say("menu: career");
}

namespace {
// A missing object or Text gives an empty string, which shop counts as no price.
std::string textOf(engine::World& w, const char* path) {
    engine::GameObject* go = w.FindByPath(path);
    auto* t = go ? go->GetComponent<ui::Text>() : nullptr;
    return t ? t->plainText() : std::string();
}
}  // namespace

// Takes one step per call and returns true while it needs the garage to itself. Idle clears the
// notes, Looking records a bike and presses Next, Going steps to the choice and buys it. With
// bikes A, B and C at -1, 500 and 300, the fourth look shows A again, goal_ becomes 2, two presses
// of Next reach C and Buy follows.
bool CareerPilot::shop() {
    if (!buy_ || shop_ == Shop::Done) return false;
    if (shop_ == Shop::Idle) {
        seen_.clear();
        goal_ = -1;
        steps_ = 0;
        shop_ = Shop::Looking;
    }
    if (shop_ == Shop::Looking) {
        const std::string name = textOf(world_, kBikeName);
        // The first name coming up again ends the round, and a list that does not repeat it ends
        // at 33 entries. On a repeat the bike on show is entry 0, which is why an index in seen_
        // is also the number of Next presses to that bike.
        if (!seen_.empty() && (name == seen_.front().first || seen_.size() > 32)) {
            // Round the list: the cheapest bike Buy would take, if any.
            int best = -1;
            for (size_t i = 0; i < seen_.size(); ++i)
                if (seen_[i].second >= 0 && (best < 0 || seen_[i].second < seen_[static_cast<size_t>(best)].second))
                    best = static_cast<int>(i);
            if (best < 0) {
                say("garage: no bike to buy");
                shop_ = Shop::Done;
                return false;
            }
            goal_ = best;
            steps_ = 0;
            shop_ = Shop::Going;
            return true;
        }
        // Stays -1 when Buy cannot be pressed, which keeps the bike out of the choice.
        int price = -1;
        if (usable(kBuy)) {
            const std::string p = textOf(world_, kPrice);
            std::string digits;
            // Separators fall away, so 12,500 is read as 12500. More than nine digits counts as no
            // price, since std::stoi throws once a number is beyond int.
            for (char c : p)
                if (c >= '0' && c <= '9') digits += c;
            price = digits.empty() || digits.size() > 9 ? -1 : std::stoi(digits);
        }
        seen_.emplace_back(name, price);
        press(kNext);
        return true;
    }
    // Going: step on to the chosen bike, then buy it.
    if (steps_ < goal_) {
        // A press that did not land is not counted, so steps_ keeps pace with the bike on show.
        if (press(kNext)) ++steps_;
        return true;
    }
    if (press(kBuy)) {
        const auto& [name, price] = seen_[static_cast<size_t>(goal_)];
        say("garage: bought " + name + " for " + std::to_string(price));
    } else {
        say("garage: could not buy " + seen_[static_cast<size_t>(goal_)].first);
    }
    // Set after a failed purchase too, so it is not tried again and a later frame goes on to
    // Start.
    shop_ = Shop::Done;
    return true;
}

void CareerPilot::beforeFrame() {
    if (done_) return;
    const std::string scene = world_.scenes().GetActiveScene().name;
    if (scene != scene_) {
        scene_ = scene;
        raceStarted_ = false;
        say("scene " + scene);
        waitUntil_ = world_.time().unscaledTime + 0.5;
        if (scene == "GamePlay") ride_ = std::make_unique<Autopilot>(world_, out_);
    }
    // This stands before the waitUntil_ test, so the autopilot gets its frames during the half
    // second after the scene change as well.
    if (ride_) {
        ride_->beforeFrame();
        if (ride_->done()) {
            if (ride_->completed()) {
                ++completedCourses_;
                say("completed course " + std::to_string(startedCourse_) + " (" +
                    std::to_string(completedCourses_) + " of " + std::to_string(courses_) + ")");
            } else {
                say("course " + std::to_string(startedCourse_) + " not completed");
                // A ride not completed ends the career; there is no second try.
                done_ = true;
            }
            ride_.reset();
        }
        return;
    }
    if (world_.time().unscaledTime < waitUntil_) return;
    // An interstitial covers the screen: closed as soon as its close button shows.
    if (press(kAdClose)) {
        say("ad: interstitial closed");
        return;
    }
    if (scene == "Splash") {
        if (press(kAgree)) say("consent: agree");
    } else if (scene == "MainMenu") {
        menu();
    }
}

int runCareer(const CareerRun& run, std::ostream& out) {
    auto game = makePilotWorld(run);
    engine::World& world = *game;
    if (!world.scenes().start("")) return 1;

    CareerPilot pilot(world, out, run.courses, run.buy);
    const PilotLoop loop = runPilot(world, pilot, run.maxSeconds, run.maxFrames);
    if (!pilot.done())
        out << "stopped after " << loop.frames << " frames with " << pilot.completedCourses() << " of "
            << run.courses << " courses completed\n";
    prefs::PrefsStore& p = world.prefs();
    out << "career: " << keys::GtTrackNo << " " << p.GetInt(keys::GtTrackNo) << ", "
        << keys::TotalCash << " " << p.GetInt(keys::TotalCash) << ", " << keys::Stars << " "
        << p.GetInt(keys::Stars) << "\n";
    out << pilotTimes(world.time().unscaledTime, loop.wallSeconds) << "\n";
    // The count is full when the last ride ends, while done() waits for the menu, so a run stopped
    // in between still returns 0. A run that ended on a course not completed is done but returns
    // 1.
    return pilot.completed() ? 0 : 1;
}
