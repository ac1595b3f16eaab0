#pragma once
// A rectangle that shows a video player's current frame (its poster until it
// plays), letterboxed in the rectangle. Its Update moves the player on in
// real time, so a video plays while the game's clock is stopped.
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "video/VideoPlayer.h"

namespace ui {

class VideoImage : public engine::Component {
public:
    engine::Color color{1, 1, 1, 1};  // tint; shown alone while there is no frame
    std::shared_ptr<video::VideoPlayer> player;

    void Update() override;
};

}  // namespace ui
