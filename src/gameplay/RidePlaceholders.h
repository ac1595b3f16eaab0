#pragma once
// Stand-ins for the start-up and menu scenes until those are built: a scene
// that moves on to another after a pause, and a button that starts a ride.
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

// Loads `scene` `seconds` after its own scene starts.
class LoadSceneAfter : public engine::Component {
public:
    std::string scene = "MainMenu";
    float seconds = 1.f;
    void Start() override;

private:
    engine::Routine wait();
};

// Starts a ride of course `course` on bike `bike` (writes "level_number" and
// "BikeCostume", then loads "GamePlay"). Like the career dialog it marks the
// ride as started from the career ("from_main_menu" 1), so a saved position resumes.
class StartRideButton : public engine::Component {
public:
    int course = 0;
    int bike = 0;
    bool fromCareer = true;
    void StartRide();
};
