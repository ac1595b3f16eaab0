#pragma once
// The device services on a desktop: URLs open in the system's browser, the
// target frame rate paces the window loop, quitting ends the loop.
#include "engine/Platform.h"

namespace desktop {

class DesktopPlatform : public engine::PlatformServices {
public:
    DesktopPlatform() {
        version = "1.0";
        reachability = engine::Reachability::ViaLocalArea;
    }
    void OpenURL(const std::string& url) override;
    void setSleepTimeout(int t) override;
};

}  // namespace desktop
