#pragma once
// A counting clock for timed play: counts whole ticks from `startFrom` up to
// `seconds`, can be paused, resumed, sped up and extended, formats its count
// as clock text and calls its action when the limit is reached. Not a scene
// component: the counting runs on the persistent routine host.
//
// A clock made with std::make_shared keeps itself alive while it counts, so
// its owner may let go of it; any other clock stops its count when it goes.
#include <functional>
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "foundation/CoroutineDelay.h"

class TimeCounter : public CoroutineDelay, public std::enable_shared_from_this<TimeCounter> {
public:
    enum class Format : int { minsecs = 0, milisces = 1, milesecesInverse = 2, secs = 3 };

    std::string resultString;
    engine::RoutineHandle coroutine;
    bool isPlaying = true;
    int incr = 0;
    int speed = 1;
    int startFrom = 0;

    // `m_seconds` is the length of the count: it ends at m_startFrom + m_seconds.
    TimeCounter(std::function<void()> OnComplete, float m_seconds, int m_startFrom,
                bool m_realTime);
    ~TimeCounter() override;
    TimeCounter(const TimeCounter&) = delete;
    TimeCounter& operator=(const TimeCounter&) = delete;

    void Start(bool isPlay);
    // Ends the count without calling the action.
    void Stop();
    void Pause() { isPlaying = false; }
    void Play() { isPlaying = true; }
    void Plus(float plusSeconds) { seconds += plusSeconds; }
    // Tick rate divisor: a tick waits the whole-number quotient 1 / m_speed in
    // seconds, so only speed 1 waits a second; any other speed ticks once a frame.
    void Speed(int m_speed) { speed = m_speed; }
    std::string Output(Format format);

    engine::Routine Behaviour() override;

private:
    bool selfHeld_ = false;  // the running routine holds a shared_ptr to this clock
};
