#include "ui/VideoImage.h"

#include "engine/Time.h"

namespace ui {

void VideoImage::Update() {
    if (player) player->update(engine::GameTime::unscaledDeltaTime());
}

}  // namespace ui
