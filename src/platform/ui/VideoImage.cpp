/*
 * Plays a video clip for a UI element: Start() finds the file and creates the player, and Update()
 * advances it.
 */
#include "ui/VideoImage.h"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace ui {

void VideoImage::Start() {
    if (player || clip.empty()) return;
    std::filesystem::path file(clip);
    std::error_code ec;
    // An absolute path that does not exist is also tried through the assets; the error_code
    // overload reports failure without throwing.
    if (!file.is_absolute() || !std::filesystem::exists(file, ec)) file = world().assets().resolve(clip);
    if (file.empty()) {
        spdlog::warn("VideoImage '{}': clip '{}' is outside the assets folders; showing its colour", gameObject().name,
                     clip);
        return;
    }
    player = std::make_shared<video::VideoPlayer>();
    player->open(file.string());
    if (autoPlay) player->play();
}

void VideoImage::Update() {
    if (!player) return;
    // Unscaled time keeps the video running while the game is paused.
    player->update(engine::GameTime::unscaledDeltaTime());
    if (waitForFrames) player->settle();
}

}  // namespace ui
