#pragma once
// The loading card of a season race: the season's picture and title, the
// difficulty badge, and the number of riders and laps. It only switches
// things on; the card's badges and titles start switched off in the scene.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Image.h"
#include "ui/Text.h"

class seasonLoading : public engine::Component {
public:
    std::string s1, s2, s3, s4, s5, s6;  // the six season pictures
    engine::Ref<ui::Image> backImg;
    engine::Ref<engine::GameObject> easy, medium, hard;
    engine::Ref<engine::GameObject> t1, t2, t3, t4, t5, t6;
    engine::Ref<ui::Text> racers, laps;

    void OnEnable() override;
};
