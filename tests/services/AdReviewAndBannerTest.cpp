// The store review prompt and the banner layout camera.
#include <gtest/gtest.h>

#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"
#include "render/Camera.h"
#include "services/AdFixture.h"
#include "services/BannerStatus.h"

using adtest::Ads;

namespace {

TEST(ReviewPrompt, ShowsThePanelAtOnceAndLaunchesTheReviewOrShowsThePanelAgainOnAnError) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the request fails" : "the request succeeds");
        Ads a;
        sdk::AdReviewFlow& flow = a.system().review();
        flow.failRequests = fails;
        engine::GameObject* panel = a.h.world().CreateGameObject("RateUsPanel");
        panel->SetActive(false);
        a.manager->OpenReviewPromptAt("RateUsPanel");
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_EQ(a.h.prefs().GetInt(keys::HasReviewed, 0), 10);
        EXPECT_EQ(flow.requests, 1);
        panel->SetActive(false);  // the player closed it while the request ran
        EXPECT_EQ(flow.launches, 0);  // never inside the call
        a.h.frames(2);
        EXPECT_EQ(flow.launches, fails ? 0 : 1);
        EXPECT_EQ(panel->activeSelf(), fails);
    }
}

TEST(BannerStatus, EachCallFlipsTheStateAndMovesTheUiCamera) {
    Ads a;
    auto* cam = a.h.world().CreateGameObject("UiCamera")->AddComponent<render::Camera>();
    auto* b = a.h.world().CreateGameObject("Layout")->AddComponent<BannerStatus>();
    b->SetBanner();  // no camera yet: the state still flips
    EXPECT_TRUE(b->BannerShown);
    b->uiCamera = cam;
    b->SetBanner();  // it was shown: the picture moves up a tenth
    EXPECT_FALSE(b->BannerShown);
    EXPECT_EQ(cam->rect, engine::Vec4(0.f, 0.1f, 1.f, 1.f));
    b->SetBanner();
    EXPECT_TRUE(b->BannerShown);
    EXPECT_EQ(cam->rect, engine::Vec4(0.f, 0.f, 1.f, 1.f));
}

}  // namespace
