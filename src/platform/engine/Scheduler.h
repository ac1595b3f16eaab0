#pragma once
// Runs the timed routines and delayed calls of one World.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class Component;
class World;

struct RoutineState {
    uint64_t id = 0;
    std::string name;
    Ref<Component> owner;
    Routine task;
    std::coroutine_handle<> leaf;
    WaitKind kind = WaitKind::None;
    double until = 0;
    uint64_t frame = 0;
    std::function<bool()> condition;
    bool conditionValue = true;  // WaitUntil waits for true, WaitWhile for false
    bool finished = false;
    bool stopped = false;
    bool running = false;
};

class Scheduler {
public:
    explicit Scheduler(World& world) : world_(world) {}
    ~Scheduler();

    RoutineHandle start(Component& owner, std::string name, Routine routine);
    void stop(RoutineHandle h);
    void stop(const Component& owner, std::string_view name);
    void stopAll(const Component& owner);
    bool isRunning(RoutineHandle h) const;
    size_t routineCount() const;

    void invoke(Component& target, std::string_view op, float delay, float repeat);
    void cancelInvoke(const Component& target, std::string_view op);  // empty op: all
    bool isInvoking(const Component& target, std::string_view op) const;

    // Resumes every routine whose wait is over, then makes due delayed calls.
    void tick();
    void clear();

    // The routine being resumed right now (for awaitables).
    static RoutineState* current();

private:
    struct Invocation {
        Ref<Component> target;
        std::string op;
        double due = 0;
        float repeat = -1;
        bool cancelled = false;
    };
    void resume(RoutineState& s);
    bool due(const RoutineState& s) const;
    void compact();

    World& world_;
    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::vector<Invocation> invokes_;
    uint64_t nextId_ = 1;
    bool ticking_ = false;
};

}  // namespace engine
