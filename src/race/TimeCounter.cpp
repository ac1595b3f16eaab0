#include "race/TimeCounter.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "foundation/CoroutineHandler.h"

namespace {

// An int with at least `digits` digits, zero-padded; a minus sign goes in front.
std::string padded(long long v, int digits) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    return v < 0 ? "-" + s : s;
}

// A float truncated toward zero as a whole number; beyond the range of an int
// (or not a number) it is held at the range's end (or 0).
long long truncated(float v) {
    if (std::isnan(v)) return 0;
    constexpr float kLimit = 2147483647.f;
    if (v >= kLimit) return 2147483647LL;
    if (v <= -kLimit) return -2147483647LL;
    return static_cast<long long>(std::trunc(v));
}

std::string clock(long long minutes, long long secs) {
    return padded(minutes, 2) + " : " + padded(secs, 2);
}

}  // namespace

TimeCounter::TimeCounter(std::function<void()> OnComplete, float m_seconds, int m_startFrom,
                         bool m_realTime)
    : CoroutineDelay(std::move(OnComplete), static_cast<float>(m_startFrom) + m_seconds,
                     m_realTime),
      startFrom(m_startFrom) {}

TimeCounter::~TimeCounter() {
    if (!selfHeld_) Stop();
}

void TimeCounter::Start(bool isPlay) {
    if (std::shared_ptr<TimeCounter> self = weak_from_this().lock()) {
        selfHeld_ = true;
        coroutine = CoroutineHandler::StartStaticCoroutine(std::shared_ptr<CoroutineSequence>(self));
    } else {
        coroutine = CoroutineHandler::StartStaticCoroutine(Behaviour());
    }
    isPlaying = isPlay;
}

void TimeCounter::Stop() { CoroutineHandler::StopStaticCoroutine(coroutine); }

engine::Routine TimeCounter::Behaviour() {
    incr = startFrom;
    for (;;) {
        // The count also ends at the largest int, so it can never wrap round.
        if (!(seconds > static_cast<float>(incr)) || incr == INT_MAX) {
            runAction();
            co_return;
        }
        // Looked at from the next frame on, so Start(false) holds the count at
        // once and each tick takes a frame more than its wait.
        co_await engine::WaitUntil{[this] { return isPlaying; }};
        // Whole-number quotient: 1 s at speed 1, 0 at 0 and at 2 or more, -1 at -1.
        const int wait = speed == 0 ? 0 : 1 / speed;
        if (realTime)
            co_await engine::WaitForSecondsRealtime{static_cast<float>(wait)};
        else
            co_await engine::WaitForSeconds{static_cast<float>(wait)};
        incr += 1;
    }
}

std::string TimeCounter::Output(Format format) {
    switch (format) {
        case Format::minsecs: {
            const long long n = static_cast<long long>(incr) + 1;
            resultString = clock(n / 60, n % 60);
            break;
        }
        case Format::milisces:
            resultString = padded(incr / 1000, 3);
            break;
        case Format::milesecesInverse: {
            const float r = seconds - static_cast<float>(static_cast<long long>(incr) + 1);
            const long long minutes = truncated(r / 60.f);
            const long long secs = std::isfinite(r) ? truncated(std::fmod(r, 60.f)) : 0;
            resultString = clock(minutes, secs);
            break;
        }
        case Format::secs:
        default:
            resultString = padded(incr, 2);
            break;
    }
    return resultString;
}
