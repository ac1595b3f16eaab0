#pragma once
// The garage screen of the menu scene. For now only what the race loop
// needs: the bike on show (its name and its model on the stand), stepping
// through the bikes, and the start button that stores the bike on show and
// starts the ride one second later. Buying, locks and the select button come
// with the garage itself.
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/Text.h"

class garagenew : public engine::Component {
public:
    static engine::Ref<garagenew> instance;

    engine::Ref<engine::GameObject> loading;           // shown while the ride loads
    engine::Ref<engine::GameObject> CarSpaenPosition;  // the stand: parent of the model on show
    std::vector<engine::AssetRef<engine::Template>> ShopCars;  // one model per bike
    engine::Ref<ui::Text> bikeName;                    // "Bike N" of the bike on show
    int bikeCount = 0;        // the bike on show
    int bikesAvailable = 3;   // how many bikes there are when the scene gives no models
    bool NextFtn = false;     // the last step was forward

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Shows the bike at bikeCount (the argument is ignored, as the menu relies on).
    void bikeSelect(int bikenum);
    void nextBike();
    void prevBike();
    // Stores the bike on show in "BikeCostume" and loads "GamePlay" 1 s later.
    void startRaceClick();

    int bikeTotal() const;
    engine::GameObject* shownModel() const { return CurrentSelectedCar.get(); }

private:
    engine::Ref<engine::GameObject> CurrentSelectedCar;
    engine::Routine LoadScene();
};
