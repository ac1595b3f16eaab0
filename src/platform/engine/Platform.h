#pragma once
// Services of the device the game runs on. The base class records every
// request (used headless and in tests); a desktop or phone backend overrides
// what it can really do.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };

class PlatformServices {
public:
    static constexpr int kSleepNever = -1;
    static constexpr int kSleepSystem = -2;

    virtual ~PlatformServices() = default;

    virtual void OpenURL(const std::string& url) { openedUrls.push_back(url); }
    virtual void Quit() { quitRequested = true; }
    virtual void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int targetFrameRate() const { return targetFrameRate_; }
    virtual void setSleepTimeout(int t) { sleepTimeout_ = t; }
    int sleepTimeout() const { return sleepTimeout_; }
    virtual std::string appVersion() const { return version; }
    virtual Reachability internetReachability() const { return reachability; }

    // Files the player dropped onto the window, oldest first, until the game
    // takes them. Only the last few are kept: nobody may be asking for them.
    static constexpr size_t kMaxDroppedFiles = 8;
    void dropFile(std::string path) {
        if (droppedFiles_.size() >= kMaxDroppedFiles) droppedFiles_.erase(droppedFiles_.begin());
        droppedFiles_.push_back(std::move(path));
    }
    std::vector<std::string> takeDroppedFiles() { return std::exchange(droppedFiles_, {}); }

    // Recorded state (also settable by tests).
    std::vector<std::string> openedUrls;
    bool quitRequested = false;
    std::string version = "1.0";
    Reachability reachability = Reachability::NotReachable;

protected:
    int targetFrameRate_ = -1;
    int sleepTimeout_ = kSleepSystem;
    std::vector<std::string> droppedFiles_;
};

}  // namespace engine
