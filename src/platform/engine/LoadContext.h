#pragma once
// State shared by the readers while one scene file or template is built:
// where we are in the JSON (for error messages), how object paths resolve,
// and the reference fix-ups that run once every object exists.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;
class GameObject;

// Bad data in a scene, template or course file. The message names the file
// and the JSON path.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LoadContext {
public:
    LoadContext(World& world, std::string file) : world_(world), file_(std::move(file)) {}

    World& world() const { return world_; }
    const std::string& file() const { return file_; }

    // JSON path of the value being read, e.g. /objects/2/components/0/fields/Speed.
    void push(std::string_view part) { path_.emplace_back(part); }
    void push(size_t index) { path_.push_back(std::to_string(index)); }
    void pop() { path_.pop_back(); }
    std::string jsonPath() const;
    [[noreturn]] void fail(std::string_view what) const;

    // The object whose components are being read.
    GameObject* currentObject = nullptr;
    // Object path lookup (relative to the scene's roots or the template's root).
    std::function<GameObject*(std::string_view)> resolve;
    // Runs after all objects exist. Each fix-up may call fail().
    void later(std::function<void()> fixup);
    void runFixups();

private:
    World& world_;
    std::string file_;
    std::vector<std::string> path_;
    struct Fixup {
        std::vector<std::string> path;
        std::function<void()> fn;
    };
    std::vector<Fixup> fixups_;
};

// RAII helper for LoadContext::push/pop.
class JsonScope {
public:
    template <class P>
    JsonScope(LoadContext& ctx, P part) : ctx_(ctx) {
        ctx_.push(part);
    }
    ~JsonScope() { ctx_.pop(); }
    JsonScope(const JsonScope&) = delete;
    JsonScope& operator=(const JsonScope&) = delete;

private:
    LoadContext& ctx_;
};

}  // namespace engine
