// The race components as a track scene sets them up: every field and
// binding by its registered name, from a template of a tiny track.
#include <gtest/gtest.h>

#include "engine/Assets.h"
#include "engine/SceneLoader.h"
#include "foundation/GameTypes.h"
#include "race/CameraScript.h"
#include "race/HideShowPlayer.h"
#include "race/TurnIndicators.h"
#include "race/distance_between_player_position_and_waypoints.h"
#include "race/showHeadInfo.h"
#include "race/startCamSetting.h"
#include "testing/Harness.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"

using engine::testing::Harness;
using Tracker = distance_between_player_position_and_waypoints;

namespace {

TEST(RaceSceneData, ATrackTemplateWiresEveryRaceComponentByName) {
    Harness::Options o;
    o.assetsDir = TEST_ASSETS_DIR;
    o.registerTypes = registerGameTypes;
    Harness h(o);
    std::string err;
    auto t = h.world().assets().load<engine::Template>("templates/race_track.json", err);
    ASSERT_TRUE(t) << err;
    ASSERT_NE(engine::SceneLoader::instantiate(h.world(), *t, nullptr, err), nullptr) << err;
    h.frames(1);

    // The tracker heads for W1 from behind W0: on the route, but not there yet.
    auto* tracker = h.component<Tracker>("Track/Bike");
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(Tracker::instance.get(), tracker);
    EXPECT_FALSE(tracker->idle());
    EXPECT_EQ(tracker->total_waypoints, 3);
    EXPECT_TRUE(h.active("Track/WrongWay"));
    h.find("Track/Bike")->transform().setPosition({0, 0, 100});
    h.frames(1);
    EXPECT_EQ(tracker->get_waypoint(), 2);
    EXPECT_FALSE(h.active("Track/WrongWay"));
    tracker->lap_completed();
    EXPECT_EQ(h.text("Track/LapText"), "1");

    // The turn sign from a button.
    ASSERT_TRUE(h.click("Track/Guide"));
    EXPECT_TRUE(h.active("Track/Guide/Sign"));
    EXPECT_EQ(h.component<ui::Image>("Track/Guide/Sign")->sprite, "signs/r45");

    // The name tag of the rider two levels up.
    auto* tag = h.component<showHeadInfo>("Track/Kazuro/Head/Tag");
    tag->showInfoFtn(2);
    EXPECT_EQ(h.text("Track/Kazuro/Head/Tag/Canvas/Name"), "Kazuro");
    EXPECT_EQ(h.component<ui::Image>("Track/Kazuro/Head/Tag/Canvas/Flag")->sprite, "f8");

    // The start cameras.
    h.component<startCamSetting>("Track/Cams")->ActiveCam3();
    EXPECT_TRUE(h.active("Track/Cams/C3"));
    EXPECT_FALSE(h.active("Track/Cams/C0"));

    // The free camera while its button is held, at the scene's speed.
    auto* cam = h.component<CameraScript>("Track/FreeCam");
    EXPECT_EQ(cam->angularSpeed, 90.f);
    ASSERT_TRUE(h.pointerDown("Track/Forward"));
    h.seconds(0.5f);
    ASSERT_TRUE(h.pointerUp("Track/Forward"));
    h.seconds(0.5f);
    EXPECT_NEAR(h.find("Track/FreeCam")->transform().position().z, 2.f, 0.1f);
    EXPECT_EQ(cam->m_move, CameraScript::Move::None);
}

}  // namespace
