/*
 * Each override runs the PlatformServices version first, then passes the request to SDL: web
 * addresses to the system's browser, the sleep timeout to the screen saver.
 */
#include "desktop/DesktopPlatform.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

namespace desktop {

void DesktopPlatform::OpenURL(const std::string& url) {
    PlatformServices::OpenURL(url);
    // Store links (market://) have no desktop handler; they are only logged.
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) {
        if (SDL_OpenURL(url.c_str()) != 0) spdlog::warn("platform: cannot open {}: {}", url, SDL_GetError());
    } else {
        spdlog::info("platform: open {}", url);
    }
}

void DesktopPlatform::setSleepTimeout(int t) {
    PlatformServices::setSleepTimeout(t);
    // Only kSleepNever holds the screen saver off; any other timeout re-enables it.
    if (t == kSleepNever)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace desktop
