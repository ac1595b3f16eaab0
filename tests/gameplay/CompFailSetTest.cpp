/*
 * Checks which parts of the result dialog compFtnCall shows, and which message it writes, for each
 * race mode. Every case gets its own Dialog, which stores the mode in the prefs, wires a
 * CompFailSet to bare objects and runs one frame; the test then makes the call and compares the
 * objects with a table.
 */
#include <gtest/gtest.h>

#include "support/GameOptions.h"
#include "foundation/GameTypes.h"
#include "gameplay/ResultSequence.h"
#include "prefs/PrefsStore.h"
#include "testing/Harness.h"
#include "ui/Text.h"

using engine::testing::Harness;

namespace {

struct Dialog {
    // Members are initialised in the order declared, so the harness must stay first, then the
    // world, then the objects made in it.
    Harness h{testsupport::gameOptions()};
    engine::World& w = h.world();
    engine::GameObject* pos = w.CreateGameObject("Pos");
    engine::GameObject* record = w.CreateGameObject("Record");
    engine::GameObject* restart = w.CreateGameObject("Restart");
    engine::GameObject* menu = w.CreateGameObject("Menu");
    ui::Text* compMsg = w.CreateGameObject("CompMsg")->AddComponent<ui::Text>();
    ui::Text* failMsg = w.CreateGameObject("FailMsg")->AddComponent<ui::Text>();
    ui::Text* nameF = w.CreateGameObject("NameF")->AddComponent<ui::Text>();
    ui::Text* nameC = w.CreateGameObject("NameC")->AddComponent<ui::Text>();
    CompFailSet* set = nullptr;

    explicit Dialog(const char* mode) {
        // Stored before the component exists, so that its start-up already finds the mode and the
        // name.
        h.prefs().SetString("ModeSel", mode);
        h.prefs().SetString("playerNamee", "Rhea");
        // A marker: a label that still reads this after the call was not written to.
        compMsg->text = failMsg->text = "before";
        // Starts hidden, unlike the other objects, so finding it active later proves that the call
        // showed it.
        compMsg->gameObject().SetActive(false);
        set = w.CreateGameObject("Dialog")->AddComponent<CompFailSet>();
        set->compPosShow = pos;
        set->compRecordShow = record;
        set->compRestartBtn = restart;
        set->compMenuBtn = menu;
        set->compMsgShow = compMsg;
        set->failMsgShow = failMsg;
        set->playerNameFd = nameF;
        set->playerNameCd = nameC;
        h.frames(1);
    }
};

TEST(CompFailSet, TheDialogFollowsTheRaceMode) {
    struct Case {
        const char* mode;
        bool pos, record, buttons, msgShown;
        const char* msg;
    };
    const Case cases[] = {
        {"KnockOut", true, true, false, true, "before"},
        {"ChampionShip", true, true, false, true, "before"},
        {"Quick Race", true, false, true, true, "before"},
        {"Time Attack", false, false, true, true, "Well Played ! \nYou are Awesome."},
        {"Test Ride", false, false, true, true, "Well Played ! \nYou are Awesome."},
        {"Drag Race", true, true, true, false, "before"},  // unknown: nothing changes
    };
    for (const auto& c : cases) {
        Dialog d(c.mode);
        SCOPED_TRACE(c.mode);
        // The name is filled in by start-up, before compFtnCall runs.
        EXPECT_EQ(d.nameF->text, "Rhea");
        EXPECT_EQ(CompFailSet::instance.get(), d.set);
        d.set->compFtnCall();
        EXPECT_EQ(d.pos->activeSelf(), c.pos);
        EXPECT_EQ(d.record->activeSelf(), c.record);
        EXPECT_EQ(d.restart->activeSelf(), c.buttons);
        EXPECT_EQ(d.menu->activeSelf(), c.buttons);
        EXPECT_EQ(d.compMsg->gameObject().activeSelf(), c.msgShown);
        EXPECT_EQ(d.compMsg->text, c.msg);
        EXPECT_EQ(d.failMsg->text, c.msg);
    }
}

}  // namespace
