// Rider name tags, the start cameras, the rider's blink and the free camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "race/CameraScript.h"
#include "race/HideShowPlayer.h"
#include "race/showHeadInfo.h"
#include "race/startCamSetting.h"
#include "render/MeshRenderer.h"
#include "support/GameOptions.h"
#include "support/LogCapture.h"
#include "testing/Harness.h"
#include "ui/Image.h"
#include "ui/Text.h"

using engine::Vec3;
using engine::testing::Harness;

namespace {

// A rider object with its tag two levels below it: Rider/Head/Tag.
struct Rider {
    // The harness comes first among the members, so it is built before the constructor body needs
    // its world. The raw pointers below refer to objects in that world; the fixture never deletes
    // them.
    Harness h{testsupport::gameOptions()};
    engine::GameObject* tag = nullptr;
    engine::GameObject* canvas = nullptr;
    showHeadInfo* info = nullptr;
    ui::Text* name = nullptr;
    ui::Text* pos = nullptr;
    ui::Image* flag = nullptr;

    // levels: how many objects sit above the tag.
    explicit Rider(const std::string& rider, int levels = 2, int flags = showHeadInfo::kFlagCount) {
        engine::World& w = h.world();
        // With levels at 0 the parent stays null and the tag is a root object. With 1 only Head
        // stands above it, and the rider's name is not used at all.
        engine::Transform* parent = nullptr;
        if (levels >= 2) parent = &w.CreateGameObject(rider)->transform();
        if (levels >= 1) parent = &w.CreateGameObject("Head", parent)->transform();
        tag = w.CreateGameObject("Tag", parent);
        canvas = w.CreateGameObject("TagCanvas", &tag->transform());
        // Hidden beforehand, so that finding it active later proves showInfoFtn switched it on.
        canvas->SetActive(false);
        name = w.CreateGameObject("Name", &canvas->transform())->AddComponent<ui::Text>();
        pos = w.CreateGameObject("Pos", &canvas->transform())->AddComponent<ui::Text>();
        flag = w.CreateGameObject("Flag", &canvas->transform())->AddComponent<ui::Image>();
        info = tag->AddComponent<showHeadInfo>();
        info->myCanvas = canvas;
        info->myName = name;
        info->myPos = pos;
        info->myflag = flag;
        // The sprite name carries its index, which lets a test read back which entry was picked.
        for (int i = 0; i < flags; ++i) info->flagSprite.push_back("flags/" + std::to_string(i));
        // The fields are wired before this first frame, so start-up work done in it finds them
        // set.
        h.frames(1);
    }
};

TEST(NameTag, ShowsTheRiderAndTurnsToTheCameraWhileShown) {
    Rider r("Ketzu");
    auto* cam = r.h.world().CreateGameObject("Camera");
    cam->tag = "MainCamera";
    // Off to the side on all three axes, so the tag has to turn to face it.
    cam->transform().setPosition({10, 2, -5});
    r.info->showInfoFtn(3);
    EXPECT_TRUE(r.canvas->activeSelf());
    EXPECT_EQ(r.name->text, "Ketzu");
    EXPECT_EQ(r.pos->text, "3");
    EXPECT_EQ(r.flag->sprite, "flags/6");
    r.h.frames(1);
    const Vec3 toCam = glm::normalize(cam->transform().position() - r.tag->transform().position());
    // For two unit vectors a dot product above 0.9999 means less than one degree between them.
    EXPECT_GT(glm::dot(r.tag->transform().forward(), toCam), 0.9999f);
    // Hidden, it stays turned as it was.
    r.info->hideInfoFtn();
    EXPECT_FALSE(r.canvas->activeSelf());
    const Vec3 before = r.tag->transform().forward();
    // The camera crosses to the other side, so a tag that still followed it would show a clearly
    // different forward.
    cam->transform().setPosition({-10, 0, 10});
    r.h.frames(1);
    EXPECT_LT(glm::distance(r.tag->transform().forward(), before), 1e-5f);
}

// The flag depends on the name of the object two levels above the tag. Guest is not a known name
// and gets 12, the last of the pictures; "fennick" gets 12 as well, where "Fennick" gets 0, so
// case matters.
TEST(NameTag, EachOpponentHasItsFlagAndAnyoneElseTheLast) {
    const struct {
        const char* rider;
        int flag;
    } cases[] = {{"Fennick", 0},  {"Ivrel", 1},    {"Rho-tan", 2}, {"Quillaro", 7},
                 {"Marvane", 11}, {"Pellam", 12},  {"Guest", 12},  {"fennick", 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rider);
        Rider r(c.rider);
        r.info->showInfoFtn(1);
        EXPECT_EQ(r.flag->sprite, "flags/" + std::to_string(c.flag));
    }
}

TEST(NameTag, ATagWithoutTwoParentsOrWithTooFewFlagsDoesNothingAndSaysSo) {
    for (int levels : {0, 1}) {
        SCOPED_TRACE(levels);
        // Set up before the rider, so a warning logged during the fixture's own first frame is
        // caught as well as one from the call.
        testsupport::LogCapture log;
        Rider r("Tavo", levels);
        r.info->showInfoFtn(2);
        r.h.frames(1);
        EXPECT_FALSE(r.canvas->activeSelf());
        EXPECT_EQ(r.name->text, "");
        EXPECT_EQ(r.pos->text, "");
        EXPECT_TRUE(log.has(spdlog::level::warn, "no rider object"));
    }
    testsupport::LogCapture log;
    // Five pictures give indexes 0 to 4 while Pellam needs 12. The name is still written, and just
    // the sprite stays empty.
    Rider few("Pellam", 2, 5);
    few.info->showInfoFtn(4);
    EXPECT_EQ(few.name->text, "Pellam");
    EXPECT_EQ(few.flag->sprite, "");
    EXPECT_TRUE(log.has(spdlog::level::warn, "no flag picture 12"));
}

TEST(StartCameras, EachSwitchShowsOneCameraAndNeverTheFirst) {
    Harness h(testsupport::gameOptions());
    auto* sc = h.world().CreateGameObject("Cams")->AddComponent<startCamSetting>();
    std::vector<engine::GameObject*> cams;
    for (const char* n : {"Cam0", "Cam1", "Cam2", "Cam3", "PlayerCam"}) cams.push_back(h.world().CreateGameObject(n));
    sc->cam0 = cams[0];
    sc->cam1 = cams[1];
    sc->cam2 = cams[2];
    sc->cam3 = cams[3];
    sc->playerCam = cams[4];
    h.frames(1);
    EXPECT_EQ(startCamSetting::instance.get(), sc);
    const struct {
        const char* op;
        int shown;
    } cases[] = {{"ActiveCam2", 2}, {"ActiveCam1", 1}, {"ActiveCam3", 3}, {"ActivePlayerCam", 4}};
    // One component runs through the cases in turn, so each switch must also turn off the camera
    // the last one left on. Index 0 appears in no row, so cam0 has to be off after every switch.
    for (const auto& c : cases) {
        // Goes through the registered operation name instead of the C++ method, which puts the
        // registration under test too.
        sc->typeInfo()->findOp(c.op)->call(*sc, {});
        for (int i = 0; i < 5; ++i) EXPECT_EQ(cams[i]->activeSelf(), i == c.shown) << c.op << " cam " << i;
    }
}

// Records when the rider's renderers switch.
struct Blink {
    Harness h{testsupport::gameOptions()};
    HideShowPlayer* hsp = nullptr;
    std::vector<render::MeshRenderer*> parts;

    Blink() {
        auto* rider = h.world().CreateGameObject("Rider");
        parts.push_back(rider->AddComponent<render::MeshRenderer>());
        auto* body = h.world().CreateGameObject("Body", &rider->transform());
        parts.push_back(body->AddComponent<render::MeshRenderer>());
        auto* hidden = h.world().CreateGameObject("Spare", &body->transform());
        parts.push_back(hidden->AddComponent<render::MeshRenderer>());
        // Switched off before HideShowPlayer is added, so its part list holds three renderers only
        // if the search takes in inactive children.
        hidden->SetActive(false);
        hsp = rider->AddComponent<HideShowPlayer>();
        h.frames(1);
    }
    // Runs the blink for `seconds` and gives the times of its switches.
    std::vector<float> run(float time, float seconds) {
        // Switch times are measured in game time from the moment the routine starts.
        const float t0 = static_cast<float>(h.world().time().time);
        hsp->StartCoroutine(hsp->ShowHidePlayer(time));
        std::vector<float> switches;
        // The renderers are taken to be enabled at the start, so the first recorded switch is a
        // hide, the second a show, and so on.
        bool on = true;
        // Stepping one frame at a time makes each recorded time exact to within a frame; a larger
        // step could miss a short blink altogether.
        for (float t = 0; t < seconds; t += h.frameDelta()) {
            h.frames(1);
            bool now = parts[0]->enabled();
            for (auto* p : parts) EXPECT_EQ(p->enabled(), now);  // all together
            if (now != on) switches.push_back(static_cast<float>(h.world().time().time) - t0);
            on = now;
        }
        return switches;
    }
};

TEST(RiderBlink, FourBlinksAfterALeadInEndingOnAt8TimesPlusAHalf) {
    Blink b;
    EXPECT_EQ(b.hsp->Parts.size(), 3u);  // the inactive part too
    const auto sw = b.run(0.25f, 3.f);
    // The first switch comes after the half-second lead-in plus one time: 0.5 + 0.25 = 0.75. Seven
    // more follow 0.25 apart, up to 0.5 + 8 x 0.25 = 2.5. The eighth is a show, so the rider ends
    // visible.
    const std::vector<float> want = {0.75f, 1.f, 1.25f, 1.5f, 1.75f, 2.f, 2.25f, 2.5f};
    ASSERT_EQ(sw.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(sw[i], want[i], 0.02f) << i;
    EXPECT_TRUE(b.parts[0]->enabled());
}

TEST(RiderBlink, ATimeOfZeroStillWaitsHalfASecond) {
    Blink b;
    const auto sw = b.run(0.f, 1.f);
    ASSERT_EQ(sw.size(), 8u);  // each switch a frame apart
    EXPECT_GE(sw.front(), 0.5f - 1e-4f);
    // Seven frame gaps lie between the first and the last switch, so with a time of 0 the blinking
    // itself takes less than 0.2 s.
    EXPECT_LT(sw.back(), 0.7f);
    EXPECT_TRUE(b.parts[0]->enabled());
}

TEST(RiderBlink, IsShowSwitchesEveryPart) {
    Blink b;
    // Hides by the registered name with an argument, then shows by a direct call, so both ways in
    // are covered.
    b.hsp->typeInfo()->findOp("IsShow")->call(*b.hsp, engine::Arg{false});
    for (auto* p : b.parts) EXPECT_FALSE(p->enabled());
    b.hsp->IsShow(true);
    for (auto* p : b.parts) EXPECT_TRUE(p->enabled());
}

TEST(FreeCamera, StartsLevelledThenMovesAndTurnsWhileAButtonIsHeld) {
    Harness h(testsupport::gameOptions());
    auto* go = h.world().CreateGameObject("FreeCam");
    // Pitch 10 and yaw 30 are carried into the running totals; the roll of 20 is dropped to 0 at
    // the start.
    go->transform().setEulerAngles({10, 30, 20});
    auto* cam = go->AddComponent<CameraScript>();
    h.frames(1);
    EXPECT_NEAR(cam->m_totalXAngleDeg, 10.f, 1e-3f);
    EXPECT_NEAR(cam->m_totalYAngleDeg, 30.f, 1e-3f);
    EXPECT_NEAR(go->transform().eulerAngles().z, 0.f, 1e-3f);

    auto call = [&](const char* op) { cam->typeInfo()->findOp(op)->call(*cam, {}); };
    Vec3 from = go->transform().position();
    call("OnBtnForwDown");
    h.seconds(1.f);
    // Projecting the displacement on the forward axis measures travel along the pitched and turned
    // view: 2 units after one second.
    EXPECT_NEAR(glm::dot(go->transform().position() - from, go->transform().forward()), 2.f, 0.05f);
    // Two buttons down: the last one counts, and it keeps going until BtnStop.
    call("OnBtnLeftDown");
    // No frame runs between the two presses, and the forward press was not stopped either. The
    // turn right replaces both, as the yaw and the unchanged position below show.
    call("OnBtnRightDown");
    from = go->transform().position();
    h.seconds(0.5f);
    // Half a second at 100 degrees a second takes the yaw from 30 to 80. The tolerance of 2.5
    // degrees equals 0.025 s of turning.
    EXPECT_NEAR(cam->m_totalYAngleDeg, 80.f, 2.5f);
    EXPECT_NEAR(go->transform().eulerAngles().x, 10.f, 1e-2f);
    EXPECT_LT(glm::distance(go->transform().position(), from), 1e-4f);
    call("BtnStop");
    const float yaw = cam->m_totalYAngleDeg;
    h.seconds(1.f);
    // Compared exactly, since after BtnStop no frame may touch the angle.
    EXPECT_EQ(cam->m_totalYAngleDeg, yaw);
    call("OnBtnBackDown");
    from = go->transform().position();
    h.seconds(0.5f);
    // Backwards at the same 2 units a second, so half a second gives -1 along the forward axis.
    EXPECT_NEAR(glm::dot(go->transform().position() - from, go->transform().forward()), -1.f, 0.05f);
}

}  // namespace
