/*
 * Connects co_await inside a routine to the RoutineState that the Scheduler polls. A wait type
 * writes what it waits for and the current frame into that state and leaves the coroutine
 * suspended, and Scheduler::due reads it back on later ticks. Awaiting another routine passes
 * control straight into the child, and root->leaf tracks which coroutine to resume next.
 */
#include "engine/Routine.h"

#include "engine/Scheduler.h"
#include "engine/World.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // A nested routine hands leaf and control back to its parent. The outermost one marks the
    // state finished, and the noop handle returns control to Scheduler::resume.
    if (p.continuation) {
        if (p.root) p.root->leaf = p.continuation;
        return p.continuation;
    }
    if (p.root) p.root->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = h_.promise();
    child.root = parent.promise().root;
    child.continuation = parent;
    // If A awaits B and B waits a second, the next resume has to enter B, not A.
    if (child.root) child.root->leaf = h_;
    return h_;
}

void Routine::await_resume() const {
    // Rethrowing here lets the parent catch an error of its child.
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

namespace {
RoutineState& rootOf(Routine::Handle h) {
    RoutineState* s = h.promise().root;
    assert(s && "a routine must be started with StartCoroutine before it waits");
    return *s;
}
const Time& worldTime() { return World::current().time(); }
}  // namespace

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineState& s = rootOf(h);
    s.kind = WaitKind::NextFrame;
    s.frame = worldTime().frameCount;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineState& s = rootOf(h);
    s.kind = WaitKind::ScaledTime;
    s.until = worldTime().time + static_cast<double>(seconds);
    s.frame = worldTime().frameCount;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    RoutineState& s = rootOf(h);
    s.kind = WaitKind::RealTime;
    s.until = worldTime().unscaledTime + static_cast<double>(seconds);
    s.frame = worldTime().frameCount;
}

void WaitUntil::await_suspend(Routine::Handle h) const noexcept {
    RoutineState& s = rootOf(h);
    s.kind = WaitKind::Condition;
    s.condition = condition;
    s.conditionValue = true;
    s.frame = worldTime().frameCount;
}

void WaitWhile::await_suspend(Routine::Handle h) const noexcept {
    RoutineState& s = rootOf(h);
    s.kind = WaitKind::Condition;
    s.condition = condition;
    s.conditionValue = false;
    s.frame = worldTime().frameCount;
}

}  // namespace engine
