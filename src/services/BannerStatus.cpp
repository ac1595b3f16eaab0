/*
 * Each call flips the shown flag first, so the state changes even when there is no UI camera to
 * move.
 */
#include "services/BannerStatus.h"

#include <spdlog/spdlog.h>

void BannerStatus::SetBanner() {
    const bool wasShown = BannerShown;
    BannerShown = !BannerShown;
    render::Camera* cam = uiCamera.get();
    if (!cam) {
        spdlog::info("ads: banner layout has no UI camera; nothing moved");
        return;
    }
    cam->rect = wasShown ? engine::Vec4(0.f, 0.1f, 1.f, 1.f) : engine::Vec4(0.f, 0.f, 1.f, 1.f);
}
