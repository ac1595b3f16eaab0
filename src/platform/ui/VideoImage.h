#pragma once
// A rectangle that shows a video player's current frame (its poster until it
// plays), letterboxed in the rectangle: the whole frame, as large as fits,
// centred, with what lies behind showing beside it. Its Update moves the
// player on in real time, so a video plays while the game's clock is stopped.
//
// Code hands it a player; a scene can name a clip instead, which the image
// opens by itself when it starts without one.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "video/VideoPlayer.h"

namespace ui {

class VideoImage : public engine::Component {
public:
    engine::Color color{1, 1, 1, 1};  // tint; shown alone while there is no frame
    std::shared_ptr<video::VideoPlayer> player;
    // A clip opened at Start when no player was given: an asset path, or a
    // file. `autoPlay` plays it as soon as it is ready.
    std::string clip;
    bool autoPlay = false;
    // Each frame update waits for the worker to have the frame that is due,
    // so a recording made on a fixed step (screenshots, captures) shows every
    // frame on time. Never for play: a slow file would hold the game up.
    bool waitForFrames = false;

    void Start() override;
    void Update() override;
};

}  // namespace ui
