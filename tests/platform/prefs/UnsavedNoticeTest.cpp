// When the player is told that progress is not being saved.
#include "prefs/UnsavedNotice.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "prefs/PrefsStore.h"
#include "testing/Harness.h"

namespace {

using prefs::PrefsStore;
using prefs::UnsavedNotice;

struct Step {
    double at;        // seconds
    float opacity;    // expected after the update
};

void play(UnsavedNotice& n, const PrefsStore& s, const std::vector<Step>& steps) {
    for (const auto& st : steps) {
        SCOPED_TRACE(st.at);
        n.update(s, st.at);
        EXPECT_NEAR(n.opacity(), st.opacity, 1e-4);
    }
}

TEST(UnsavedNotice, ShownOnceForAFewSecondsWhenTheProblemFirstAppears) {
    const auto dir = engine::testing::makeTempDir("stuntbike-notice");
    const double show = UnsavedNotice::kShowSeconds, fade = UnsavedNotice::kFadeSeconds;
    {
        // A store that works: never shown.
        auto store = PrefsStore::open(dir / "ok" / "prefs.db");
        UnsavedNotice n;
        play(n, *store, {{0, 0}, {1, 0}, {100, 0}});
        EXPECT_EQ(n.text(), "");
    }
    {
        // No usable folder: shown from the first frame, fading out, then gone
        // for good although the problem stays.
        std::ofstream(dir / "file") << "x";
        auto store = PrefsStore::open(dir / "file" / "prefs.db");
        UnsavedNotice n;
        play(n, *store, {{10, 1}, {10 + show - fade, 1}, {10 + show - fade / 2, 0.5f}, {10 + show, 0},
                         {10 + show + 1, 0}, {1000, 0}});
        EXPECT_NE(n.text().find("not being saved"), std::string::npos) << n.text();
        EXPECT_NE(n.text().find((dir / "file" / "prefs.db").string()), std::string::npos) << n.text();
    }
    {
        // A problem that appears during the run is shown from then on.
        std::filesystem::create_directories(dir / "later");
        auto store = PrefsStore::open(dir / "later" / "prefs.db");
        UnsavedNotice n;
        play(n, *store, {{0, 0}, {5, 0}});
        // Rows of unknown types hold back what is set over them.
        store.reset();
        {
            auto s = PrefsStore::open(dir / "later" / "prefs.db");
            s->SetInt("k", 1);
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "later" / "prefs.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE prefs SET type = 9", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        store = PrefsStore::open(dir / "later" / "prefs.db");
        play(n, *store, {{6, 0}});
        store->SetInt("k", 2);
        play(n, *store, {{7, 1}, {7 + show, 0}});
        EXPECT_NE(n.text().find("'k'"), std::string::npos) << n.text();
    }
    PrefsStore::takeUnsavedAtClose();
}

}  // namespace
