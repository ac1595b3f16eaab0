/*
 * Checks a fade that moves an overlay's alpha by a fixed amount per frame, whatever time has
 * passed. FadeIn starts covered at alpha 1 and hides the image at the end, while FadeOut starts
 * clear at 0 and leaves it shown. The fixture puts image and fader on one object and links them
 * before the first frame; the tests then count frames until the flags clear.
 */
#include <gtest/gtest.h>

#include "foundation/GameTypes.h"
#include "foundation/fadeInOut.h"
#include "testing/Harness.h"
#include "ui/Image.h"

using engine::testing::Harness;

namespace {

class Fader : public ::testing::Test {
protected:
    void SetUp() override {
        auto* go = h.world().CreateGameObject("Fade");
        image = go->AddComponent<ui::Image>();
        image->color = {0.f, 0.f, 0.f, 0.f};
        image->setEnabled(false);
        fader = go->AddComponent<fadeInOut>();
        fader->FadeImage = image;
        h.frames(1);
    }
    // Frames until the fade settles (both flags clear), at most 100.
    int framesToSettle() {
        for (int i = 1; i <= 100; ++i) {
            h.frames(1);
            if (!fader->fadein && !fader->fadeout) return i;
        }
        return -1;
    }
    Harness h;
    ui::Image* image = nullptr;
    fadeInOut* fader = nullptr;
};

TEST_F(Fader, RegistersItselfWhenItWakes) { EXPECT_EQ(fadeInOut::instance.get(), fader); }

TEST_F(Fader, FadeInUncoversInTwentyStepsAndHidesTheOverlayOnTheTwentyFirstFrame) {
    fader->FadeIn();
    EXPECT_TRUE(image->enabled());
    EXPECT_FLOAT_EQ(image->color.a, 1.f);
    h.frames(20);
    EXPECT_TRUE(image->enabled());
    EXPECT_LT(image->color.a, 0.f);  // just below 0 after 20 single-precision steps
    EXPECT_GT(image->color.a, -0.01f);
    // Twenty steps of 0.05 bring alpha from 1 to about 0, but the flag clears only when the next
    // frame finds the end passed, hence 21 frames in all.
    EXPECT_TRUE(fader->fadein);
    h.frames(1);
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(fader->fadein);
    EXPECT_EQ(fader->fadeColor, image->color);
}

TEST_F(Fader, FadeOutCoversInTwentyStepsAndStaysCovered) {
    fader->FadeOut();
    EXPECT_FLOAT_EQ(image->color.a, 0.f);
    EXPECT_EQ(framesToSettle(), 21);
    EXPECT_TRUE(image->enabled());
    EXPECT_GT(image->color.a, 1.f);
    h.frames(30);
    EXPECT_TRUE(image->enabled());  // only a later FadeIn uncovers it
    fader->FadeIn();
    EXPECT_EQ(framesToSettle(), 21);
    EXPECT_FALSE(image->enabled());
}

TEST_F(Fader, FadeInAgainRestartsFromCovered) {
    fader->FadeIn();
    h.frames(10);
    // Alpha is about 0.5 here, so a fade that went on from this point would settle in about 11
    // frames instead of 21.
    fader->FadeIn();
    EXPECT_FLOAT_EQ(image->color.a, 1.f);
    EXPECT_EQ(framesToSettle(), 21);
}

TEST_F(Fader, StepsArePerFrameWhateverTheFrameTime) {
    for (float dt : {1.f / 60.f, 0.25f, 0.001f}) {
        SCOPED_TRACE(dt);
        fader->FadeIn();
        int n = 0;
        // The bound of 100 makes a stuck fade fail the count below instead of looping forever.
        while (fader->fadein && n < 100) {
            h.world().step(dt);
            ++n;
        }
        EXPECT_EQ(n, 21);
    }
}

TEST_F(Fader, KeepsTheOverlayColour) {
    image->color = {0.2f, 0.3f, 0.4f, 0.f};
    fader->FadeIn();
    h.frames(3);
    EXPECT_FLOAT_EQ(image->color.r, 0.2f);
    EXPECT_FLOAT_EQ(image->color.g, 0.3f);
    EXPECT_FLOAT_EQ(image->color.b, 0.4f);
}

}  // namespace
