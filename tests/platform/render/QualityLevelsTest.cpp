#include <gtest/gtest.h>

#include "render/QualityLevels.h"

namespace {

// The settings panel's three levels, and every level at least as good as the
// one below it in each setting (a higher level is never cheaper somewhere).
TEST(QualityLevels, PanelLevelsAndOrder) {
    EXPECT_EQ(render::qualityLevel(2).name, "LOW");
    EXPECT_EQ(render::qualityLevel(3).name, "MEDIUM");
    EXPECT_EQ(render::qualityLevel(5).name, "HIGH");
    const auto& t = render::qualityLevels();
    for (size_t i = 1; i < t.size(); ++i) {
        SCOPED_TRACE(t[i].name);
        EXPECT_GE(t[i].shadows, t[i - 1].shadows);
        EXPECT_GE(t[i].shadowFilter, t[i - 1].shadowFilter);
        EXPECT_GE(t[i].shadowMapSize, t[i - 1].shadowMapSize);
        EXPECT_GE(t[i].renderScale, t[i - 1].renderScale);
        EXPECT_GE(t[i].vignette, t[i - 1].vignette);
        EXPECT_GT(t[i].drawDistance, t[i - 1].drawDistance);
    }
    for (const auto& l : t) {
        EXPECT_GT(l.renderScale, 0.f);
        EXPECT_LE(l.renderScale, 1.f);
        EXPECT_GT(l.shadowMapSize, 0);
    }
    // Out of the table: the nearest level.
    EXPECT_EQ(&render::qualityLevel(-3), &t.front());
    EXPECT_EQ(&render::qualityLevel(99), &t.back());
}

}  // namespace
