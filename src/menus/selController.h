#pragma once
// The mode selection screen of the "Selection" scene: the player steps the
// race mode, then the laps, opponents and difficulty, and plays. Every step
// goes to the preference store at once (and is flushed), so the race reads
// the choice from there.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Text.h"

class selController : public engine::Component {
public:
    int laps = 1;
    int opponents = 9;
    std::string difficulty = "Easy";
    std::string mode = "Quick Race";
    engine::Ref<engine::GameObject> laps_plus, laps_minus, opp_plus, opp_minus;
    engine::Ref<engine::GameObject> diff_plus, diff_minus, mode_plus, mode_minus;
    engine::Ref<engine::GameObject> diffPanel, LapsPanel, OppPanel, modePanel;
    engine::Ref<engine::GameObject> playBtn, BackBtn, NextBtn;
    engine::Ref<ui::Text> lapsText, difficultyText, modeText, oppText;

    void Start() override;

    void modePlus();
    void modeMinus();
    void lapsPlus();
    void lapsMinus();
    void OppPlus();
    void OppMinus();
    void difficultyPlus();
    void difficultyMinus();
    void nextAfterMode();
    void backToMode();
    void LoadGamePlay();

private:
    void setMode(const std::string& m);
    void setDifficulty(const std::string& d);
    void storeLaps();
    void storeOpponents();
};
