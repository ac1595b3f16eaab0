#pragma once
// Watching a replay in a window: the recorded frames run at the pace of the
// window's real time times the speed, the follow camera on the bike as in a
// ride. P or Escape pauses and resumes it, Tab changes the speed (1x, 2x,
// 4x); a strip at the foot of the screen says so. The ride's panels take no pointer or keys while it plays. When the
// recording ends the result is printed and the scene goes on in real time
// until the window is closed.
#include <ostream>
#include <string>

#include "engine/Object.h"
#include "gameplay/ReplayPlayer.h"

namespace ui {
class Text;
}

class ReplayWatch {
public:
    ReplayWatch(engine::World& world, replay::Replay tape, std::ostream& out);
    // Before "GamePlay" loads (the window's set-up); false when refused.
    bool prepare(std::string& why) { return player_.prepare(why); }
    // One pass of the window's loop.
    void advance(float realDelta);
    // 0 when the replayed result was the recorded one, 1 when not (or the
    // recording did not end before the window closed), 2 when refused.
    int exitCode() const { return code_; }
    int speed() const { return speed_; }
    bool paused() const { return paused_; }
    size_t framesRun() const { return player_.framesRun(); }
    bool finished() const { return player_.finished(); }

private:
    void showBadge();

    engine::World& world_;
    ReplayPlayer player_;
    std::ostream& out_;
    bool begun_ = false, paused_ = false, reported_ = false;
    int speed_ = 1;
    double owed_ = 0;  // seconds of the recording due to run
    int code_ = 1;
    engine::Ref<ui::Text> badge_;
};
