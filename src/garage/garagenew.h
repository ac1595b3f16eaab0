#pragma once
// The garage screen of the menu scene. For now only what the race loop
// needs: the bike on show, and the start button that stores it and starts
// the ride one second later. Buying, locks and the showroom come with the
// garage itself.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class garagenew : public engine::Component {
public:
    static engine::Ref<garagenew> instance;

    int bikeCount = 0;  // the bike on show
    int bikesAvailable = 3;

    void Awake() override;
    // Shows the bike on show (the argument is ignored, as the menu relies on).
    void bikeSelect(int bikenum);
    void nextBike();
    void prevBike();
    // Stores the bike on show in "BikeCostume" and loads "GamePlay" 1 s later.
    void startRaceClick();

private:
    engine::Routine startRace();
};
