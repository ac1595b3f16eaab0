#pragma once
// The main menu's companion of the hub: its own panels (quit confirmation,
// rider profile, login), the store links, the career pane and its resets,
// and the entry into the career pane when the player comes back from a
// completed career course.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class MainMenu : public engine::Component {
public:
    static engine::Ref<MainMenu> instance;
    // Set by the ride when the player leaves a completed career course by
    // next or double reward; the menu then opens at the career pane and
    // clears it.
    static inline bool isComingFromChamp = false;

    engine::Ref<engine::GameObject> quitPanel;
    engine::Ref<engine::GameObject> profilePanel;
    engine::Ref<engine::GameObject> loginPanel;
    engine::Ref<engine::GameObject> careerDlg;

    void Start() override;
    void OnEnable() override;

    void openQuit();
    void quitNo();
    void quitYes();
    void helpOpen();
    void helpClose();
    void RateUsBtn();
    void tryIt();
    void shareBtnFtn();
    void driveAssistOpen();
    void driveAssistClose();
    void activeStore();
    void escapeClick();
    void careerOpen();
    void resetChampionShip();
    void resetKnockout();
    void soundDlgOpen();
    void soundDlgClose();

    engine::Routine justForDelay();
};
