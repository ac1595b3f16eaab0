#pragma once
// The ghost of the best run: in a ride of a course and bike that has a best
// run kept (BestRuns), that run rides beside the player as a see-through
// bike and rider, and each checkpoint the player passes shows the time
// gained or lost against it ("-1.24" green: ahead, "+0.80" red: behind).
//
// The ghost is drawn only: built from the visual parts of the bike's
// template (its mesh renderers, nothing else: no collider, no body, no
// vehicle, no tag), so it never touches the player's bike or the course's
// triggers, and the ride goes exactly as it would without it.
//
// Its clock is the ride's level clock counted in physics steps: it moves on
// in each step in which the ride's level time runs, and holds while it
// stands (the tutorial panel, the revival offer; a pause stops the steps
// themselves). Those steps are matched with the steps in which the best run's
// level clock ran (its recorded runs of the clock), so neither ride's waits
// shift it; once the ride is over the ghost rides on to the end of its run.
// A restart builds the scene again and the ghost starts over with it. It is
// drawn as the player's bike is, one step behind and blended by the time into
// the next step.
//
// The preference "ghostOn" (keys::GhostOn) 0 turns it off; a ride begun at a
// saved position and a replay being played back get no ghost.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "gameplay/ReplayFile.h"

namespace prefs {
class PrefsStore;
}

namespace engine {
class Assets;
}

namespace ghost {

// The text and colour for the time gap at a checkpoint: the player's level
// time there minus the best run's, to the hundredth ("-1.24" green when
// ahead, "+0.80" red when behind, "0.00" white when level).
struct Gap {
    std::string text;
    engine::Color color;
};
Gap gapOf(float playerTime, float bestTime);

// An object entry with only what is seen: names, places and mesh renderers
// (casting no shadow), through the templates it names; objects with nothing
// to draw below them are left out. Empty (and why) when a template cannot be read.
nlohmann::json visualsOf(engine::Assets& assets, const nlohmann::json& entry, std::string& error);

}  // namespace ghost

class GhostRider : public engine::Component {
public:
    static engine::Ref<GhostRider> instance;

    engine::Ref<engine::GameObject> gapText;  // a Text on the ride's panel
    float gapSeconds = 2.f;                   // how long a gap shows
    float alpha = 0.45f;                      // the ghost's opacity

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Called by a checkpoint when the player's bike passes it.
    static void playerPassed(int checkpoint, float levelTime);
    // The "ghostOn" setting: off only at 0 (on when nothing is stored).
    static bool enabled(const prefs::PrefsStore& store);

    // The ghost's object (null when this ride has none) and the best run it rides.
    engine::GameObject* ghost() const { return ghost_.get(); }
    const replay::Replay* best() const { return best_ ? &*best_ : nullptr; }
    // The best run's step the ghost is drawn at now.
    double shownStep() const;
    // The level clock's steps the ghost has ridden.
    long clockSteps() const { return clockSteps_; }

private:
    void place();
    engine::Routine HideGap(float seconds);

    std::optional<replay::Replay> best_;
    engine::Ref<engine::GameObject> ghost_;
    long clockSteps_ = 0;
    bool counted_ = false;  // the last step moved the ghost on
};
