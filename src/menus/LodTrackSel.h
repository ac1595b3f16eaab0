#pragma once
// The track panel of the menu: the player picks one of six tracks and, as
// the race mode allows, the laps, opponents and difficulty before going to
// the garage. Each mode brings its own starting values; a race entered from
// the season list shows that season's one track. Every change is written to
// the per-mode keys at once, so the panel holds nothing the race needs.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Text.h"

class LodTrackSel : public engine::Component {
public:
    int laps = 1;
    int opponents = 9;
    engine::Ref<engine::GameObject> laps_plus, laps_minus, opp_plus, opp_minus;
    engine::Ref<engine::GameObject> diffPanel, LapsPanel, OppPanel;
    engine::Ref<engine::GameObject> easySelct, mediumSelct, hardSelct;
    engine::Ref<engine::GameObject> track1, track2, track3, track4, track5, track6;
    engine::Ref<engine::GameObject> trackNext, trackPrev;
    std::vector<engine::Ref<engine::GameObject>> tname;
    engine::Ref<ui::Text> lapsText, oppText, distanceText;

    void OnEnable() override;

    void LodChecker();
    void trackNextFtn();
    void trackPrevFtn();
    void selectName(int num);
    void lapsPlus();
    void lapsMinus();
    void OppPlus();
    void OppMinus();
    void easySel();
    void mediumSel();
    void hardSel();
    void playbtnFtn();
    void rewardClick(int cash);

    // The track shown (1 to 6), or 0 when no picture is switched on.
    int currentTrack() const;

private:
    engine::Ref<engine::GameObject> trackObject(int num) const;
    void showTrack(int num);
    void browseTo(int num);
    void markDifficulty(int chosen);  // 0 easy, 1 medium, 2 hard, -1 none
    void chooseDifficulty(int chosen);
    void storeLaps();
    void storeOpponents();
};
