/*
 * Runs coroutine routines and delayed operation calls, both polled once per tick against the
 * World's time. start runs a routine up to its first wait; later ticks ask due whether the
 * recorded wait is over and then resume the leaf coroutine. Entries that end during a tick are
 * only flagged, and compact removes them once the tick has walked the lists, so indices stay
 * valid. The running flag keeps stop and compact from destroying a coroutine that is still
 * executing.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/World.h"

namespace engine {

namespace {
// Time comparisons tolerate the rounding of summed frame deltas.
constexpr double kTimeEps = 1e-6;
}

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    routines_.clear();
    invokes_.clear();
}

RoutineHandle Scheduler::start(Component& owner, std::string name, Routine routine) {
    if (!routine.valid()) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        spdlog::warn("routine '{}' not started: object '{}' is inactive", name,
                     owner.gameObject().name);
        return {};
    }
    auto st = std::make_unique<RoutineState>();
    st->id = nextId_++;
    st->name = std::move(name);
    st->owner = &owner;
    st->task = std::move(routine);
    // Set before the first resume, since the wait types reach the state through root.
    st->task.handle().promise().root = st.get();
    st->leaf = st->task.handle();
    // The state lives on the heap, so s stays valid when this routine starts others and routines_
    // reallocates. The id is copied out below because compact deletes the state if the routine
    // ended without waiting.
    RoutineState& s = *st;
    routines_.push_back(std::move(st));
    const RoutineHandle h{s.id};
    resume(s);
    if (!ticking_) compact();
    return h;
}

void Scheduler::resume(RoutineState& s) {
    s.kind = WaitKind::None;
    s.condition = nullptr;
    s.running = true;
    s.leaf.resume();
    s.running = false;
    if (s.finished) {
        // Only errors that leave the outermost routine are logged; a nested one rethrows in its
        // parent, which may catch it.
        if (auto err = s.task.handle().promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                spdlog::error("routine '{}' ended with an error: {}", s.name, e.what());
            } catch (...) {
                spdlog::error("routine '{}' ended with an unknown error", s.name);
            }
        }
    }
    if ((s.finished || s.stopped) && !ticking_) s.task.reset();
}

// The frame check makes even a wait of 0 seconds last until a later frame. A 0.5 s wait begun at
// 2.0 ends at 2.5, and a summed clock of 2.4999995 is enough because the tolerance lifts it to
// 2.5000005.
bool Scheduler::due(const RoutineState& s) const {
    const Time& t = world_.time();
    switch (s.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::NextFrame:
            return t.frameCount > s.frame;
        case WaitKind::ScaledTime:
            return t.frameCount > s.frame && t.time + kTimeEps >= s.until;
        case WaitKind::RealTime:
            return t.frameCount > s.frame && t.unscaledTime + kTimeEps >= s.until;
        case WaitKind::Condition:
            return t.frameCount > s.frame && s.condition && s.condition() == s.conditionValue;
    }
    return false;
}

void Scheduler::stop(RoutineHandle h) {
    if (!h) return;
    for (auto& s : routines_)
        if (s->id == h.id && !s->finished) {
            s->stopped = true;
            // A routine may stop itself: it then runs on to its next wait and is destroyed after
            // control comes back.
            if (!s->running && !ticking_) s->task.reset();
        }
    if (!ticking_) compact();
}

void Scheduler::stop(const Component& owner, std::string_view name) {
    for (auto& s : routines_)
        if (!s->finished && !s->stopped && s->name == name && s->owner.get() == &owner) {
            s->stopped = true;
            if (!s->running && !ticking_) s->task.reset();
        }
    if (!ticking_) compact();
}

void Scheduler::stopAll(const Component& owner) {
    for (auto& s : routines_) {
        Component* o = s->owner.get();
        // Routines whose owner no longer exists are stopped as well.
        if ((o == &owner || !o) && !s->finished) {
            s->stopped = true;
            if (!s->running && !ticking_) s->task.reset();
        }
    }
    if (!ticking_) compact();
}

bool Scheduler::isRunning(RoutineHandle h) const {
    for (auto& s : routines_)
        if (s->id == h.id) return !s->finished && !s->stopped;
    return false;
}

size_t Scheduler::routineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& s) {
        return !s->finished && !s->stopped;
    }));
}

void Scheduler::invoke(Component& target, std::string_view op, float delay, float repeat) {
    const TypeInfo* ti = target.typeInfo();
    if (!ti || !ti->findOp(op)) {
        spdlog::error("Invoke: '{}' has no operation '{}'", target.typeName(), op);
        return;
    }
    // A negative delay counts as 0, and a repeat of 0 or less means a single call.
    invokes_.push_back({Ref<Component>(&target), std::string(op),
                        world_.time().time + static_cast<double>(std::max(0.f, delay)), repeat,
                        false});
}

void Scheduler::cancelInvoke(const Component& target, std::string_view op) {
    for (auto& i : invokes_)
        if (i.target.get() == &target && (op.empty() || i.op == op)) i.cancelled = true;
}

bool Scheduler::isInvoking(const Component& target, std::string_view op) const {
    for (auto& i : invokes_)
        if (!i.cancelled && i.target.get() == &target && (op.empty() || i.op == op)) return true;
    return false;
}

void Scheduler::tick() {
    ticking_ = true;
    // Fixed up front: routines started during the tick have already run to their first wait and
    // are first checked in the next tick.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState& s = *routines_[i];
        if (s.finished || s.stopped) continue;
        Component* o = s.owner.get();
        // Deactivation ends a routine for good; it does not go on when the object is active again.
        // Invokes below only need their target to exist.
        if (!o || !o->gameObject().activeInHierarchy()) {
            s.stopped = true;
            continue;
        }
        if (due(s)) resume(s);
    }
    const double now = world_.time().time;
    const size_t m = invokes_.size();
    for (size_t i = 0; i < m; ++i) {
        if (invokes_[i].cancelled) continue;
        Component* c = invokes_[i].target.get();
        if (!c) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (now + kTimeEps < invokes_[i].due) continue;
        const std::string op = invokes_[i].op;
        // Settled before the call, so the operation can cancel or invoke itself again. due
        // advances by repeat, not from now: with due 11, repeat 0.5 and a tick at 12.2, this tick
        // calls once and the backlog follows at one call per tick.
        if (invokes_[i].repeat > 0)
            invokes_[i].due += invokes_[i].repeat;
        else
            invokes_[i].cancelled = true;
        if (const OpInfo* info = c->typeInfo()->findOp(op)) info->call(*c, Arg{});
    }
    ticking_ = false;
    compact();
}

void Scheduler::compact() {
    for (auto& s : routines_)
        if ((s->finished || s->stopped) && !s->running) s->task.reset();
    std::erase_if(routines_, [](auto& s) { return (s->finished || s->stopped) && !s->running; });
    std::erase_if(invokes_, [](auto& i) { return i.cancelled; });
}

}  // namespace engine
