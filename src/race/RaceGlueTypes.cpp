/*
 * Registers six race components under text names, each name tied to a member pointer. What is
 * listed is their settings, references and bindings; running state such as lap times, contact
 * counts and crash counts is left out.
 */
#include "race/RaceGlueTypes.h"

#include "engine/Registry.h"
#include "race/LapLine.h"
#include "race/RaceClock.h"
#include "race/RaceObstacle.h"
#include "race/RaceTimeline.h"
#include "race/RaceTrigger.h"
#include "race/SpeedReadout.h"
#include "ui/Text.h"

void registerRaceGlueTypes(engine::Registry& reg) {
    reg.add<RaceTrigger>("RaceTrigger")
        .field("tagFilter", &RaceTrigger::tagFilter)
        .field("group", &RaceTrigger::group)
        .field("onEnter", &RaceTrigger::onEnter)
        .field("onLeave", &RaceTrigger::onLeave);
    // The two lists belong together by index: calls[i] runs at times[i], so they have to be filled
    // in the same order.
    reg.add<RaceTimeline>("RaceTimeline").field("times", &RaceTimeline::times).field("calls", &RaceTimeline::calls);
    reg.add<RaceObstacle>("RaceObstacle")
        .field("slowDown", &RaceObstacle::slowDown)
        .field("reviveAfter", &RaceObstacle::reviveAfter)
        .field("waypoints", &RaceObstacle::waypoints);
    reg.add<LapLine>("LapLine")
        .field("rider", &LapLine::rider)
        .field("clock", &LapLine::clock)
        .field("totalLapsText", &LapLine::totalLapsText)
        .field("finishPanel", &LapLine::finishPanel)
        .field("finishTime", &LapLine::finishTime)
        .field("bestLap", &LapLine::bestLap)
        .field("onStart", &LapLine::onStart)
        .field("onLap", &LapLine::onLap)
        .field("onFinish", &LapLine::onFinish);
    // Begin and Halt are the only operations registered here; the other components act through
    // their own contacts and updates.
    reg.add<RaceClock>("RaceClock")
        .field("text", &RaceClock::text)
        .field("limit", &RaceClock::limit)
        .field("realTime", &RaceClock::realTime)
        .op("Begin", &RaceClock::Begin)
        .op("Halt", &RaceClock::Halt);
    reg.add<SpeedReadout>("SpeedReadout").field("bike", &SpeedReadout::bike).field("text", &SpeedReadout::text);
}
