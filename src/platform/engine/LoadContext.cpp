/*
 * Builds the JSON path used in load errors and runs the postponed reference fix-ups.
 */
#include "engine/LoadContext.h"

namespace engine {

std::string LoadContext::jsonPath() const {
    if (path_.empty()) return "/";
    std::string s;
    for (auto& p : path_) s += "/" + p;
    return s;
}

void LoadContext::fail(std::string_view what) const {
    throw LoadError(file_ + ": " + jsonPath() + ": " + std::string(what));
}

void LoadContext::later(std::function<void()> fixup) {
    fixups_.push_back({path_, std::move(fixup)});
}

void LoadContext::runFixups() {
    auto saved = path_;
    for (auto& f : fixups_) {
        // Each fix-up runs under the path it was queued with, so fail() names the value that asked
        // for it.
        path_ = f.path;
        f.fn();
    }
    fixups_.clear();
    path_ = std::move(saved);
}

}  // namespace engine
