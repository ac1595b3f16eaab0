// The video image in a headless world: a clip named by the scene opens by
// itself and plays on real time, a path out of the assets folders is
// refused, and the image takes pointer hits like a raw image.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "platform/video/TestClips.h"
#include "support/LogCapture.h"
#include "testing/Harness.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "ui/UiLayout.h"
#include "ui/VideoImage.h"

using engine::testing::Harness;
using State = video::VideoPlayer::State;

namespace {

TEST(VideoImage, OpensItsClipAndPlaysOnRealTimeWhileTheGameIsPaused) {
    SKIP_WITHOUT_FFMPEG();
    const auto file = testclips::clip("numbered.mp4", testclips::numbered(160, 120, 2));
    const auto refs = testclips::referenceFrames(file, 160, 120);
    ASSERT_EQ(refs.size(), 50u);
    Harness h;
    auto* v = h.world().CreateGameObject("Promo")->AddComponent<ui::VideoImage>();
    v->clip = file.string();
    v->autoPlay = true;
    v->waitForFrames = true;
    engine::GameTime::setTimeScale(0);  // a paused game: the video goes on
    h.frames(30);
    engine::GameTime::setTimeScale(1);
    ASSERT_TRUE(v->player);
    ASSERT_EQ(v->player->state(), State::Playing) << v->player->error();
    EXPECT_NEAR(v->player->position(), 0.5, 1.0 / 60 + 1e-6);  // the very first frame may have no delta
    EXPECT_EQ(testclips::nearestFrame(refs, v->player->pixels()), 12);

    // Without autoPlay it shows the poster and waits.
    auto* still = h.world().CreateGameObject("Still")->AddComponent<ui::VideoImage>();
    still->clip = file.string();
    still->waitForFrames = true;
    h.frames(10);
    ASSERT_TRUE(still->player);
    EXPECT_EQ(still->player->state(), State::Ready);
    EXPECT_EQ(testclips::nearestFrame(refs, still->player->pixels()), 0);
}

TEST(VideoImage, AClipOutsideTheAssetsFoldersIsRefused) {
    testsupport::LogCapture log;
    Harness h;
    auto* v = h.world().CreateGameObject("Promo")->AddComponent<ui::VideoImage>();
    v->clip = "../../../../../../etc/hostname";
    h.frames(2);
    EXPECT_FALSE(v->player);
    EXPECT_TRUE(log.has(spdlog::level::warn, std::vector<std::string>{"Promo", "outside the assets folders"}));
}

TEST(VideoImage, TakesPointerHitsAboveAButton) {
    Harness h;
    auto* canvas = h.world().CreateGameObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    auto rect = [&](const char* name) {
        auto* go = h.world().CreateGameObject(name, &canvas->transform());
        go->AddComponent<ui::RectTransform>()->sizeDelta = {200, 100};
        return go;
    };
    auto* button = rect("Button")->AddComponent<ui::Button>();
    auto* video = rect("Video")->AddComponent<ui::VideoImage>();
    h.frames(1);
    const auto layout = ui::layoutUi(h.world(), 1280, 720);
    EXPECT_EQ(ui::hitTest(layout, 640, 360).element, layout.find(&video->gameObject()));
    EXPECT_EQ(ui::buttonAt(layout, 640, 360), nullptr) << "the video lies over the button";
    video->setEnabled(false);
    EXPECT_EQ(ui::buttonAt(ui::layoutUi(h.world(), 1280, 720), 640, 360), button);
}

}  // namespace
