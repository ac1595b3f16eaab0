#pragma once
// The bike garage of the menu scene. One bike is on show at a time, as a
// standing copy of its template on the turntable. The player steps through
// the bikes, buys a locked one with cash, and either starts the race with the
// bike on show (on the way to a race) or chooses it (when the garage was
// opened from the main menu to look at bikes). The panel's figures (top speed,
// torque, handling) come from the bike's own template, so a new bike needs
// only its template and a price.
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"

class garagenew : public engine::Component {
public:
    static engine::Ref<garagenew> instance;

    engine::Ref<engine::GameObject> garageBackbtn;     // shown while the garage is open
    engine::Ref<engine::GameObject> loading;           // shown while the ride loads
    engine::Ref<engine::GameObject> purchaseButton;    // buy: shown for a locked bike
    engine::Ref<engine::GameObject> PlayBtnObj;        // start the race: an owned bike, race flow
    engine::Ref<engine::GameObject> SelectBtnObj;      // choose the bike: an owned bike, browsing
    engine::Ref<engine::GameObject> CarSpaenPosition;  // the turntable: parent of the bike on show
    std::vector<engine::AssetRef<engine::Template>> ShopCars;  // one model per bike, by bike number
    std::vector<std::string> CarNames;                 // not read by the garage
    std::vector<int> CarPrices;                        // cash per bike, by bike number
    engine::Ref<ui::Text> PriceText;                   // price of a locked bike
    int bikeCount = 0;                                 // the bike on show
    engine::Ref<engine::GameObject> MessagePanel;      // the failed purchase's message box
    engine::Ref<ui::Text> messageTitle;
    engine::Ref<ui::Text> message;
    std::vector<engine::Ref<engine::GameObject>> CarLockImgs;  // not read by the garage
    engine::Ref<ui::Image> Speed, Brack, Handling, Nitro;      // not written by the garage
    bool NextFtn = false;  // the last step was forward

    // The figures of the bike on show, read from its template.
    engine::Ref<engine::GameObject> priceTag;  // holds PriceText: shown for a locked bike
    engine::Ref<ui::Text> bikeName;     // "Bike N"
    engine::Ref<ui::Text> speedText;    // top speed
    engine::Ref<ui::Text> torqueText;   // engine torque
    engine::Ref<ui::Text> handlingText; // grip and lean
    int bikesAvailable = 3;             // bikes there are when the scene gives no models

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    // Shows the bike at bikeCount; the argument does not choose the bike.
    void bikeSelect(int bikenum);
    void nextBike();
    void prevBike();
    void nextOrPrev(bool isNext);
    void OnButtonSelectCar(int value);
    void OnButtonPurchase();
    void HidePurchaseBtn();
    void HideCarSelectionBtnObj();
    void heavyBikeSelect(int num);
    void bikeSelectftn();
    void startRaceClick();
    void garageBackFtn();
    void ShowToastMsg(const std::string& str);
    void closeMessage();

    int bikeTotal() const;
    bool owned(int bike) const;
    // The price of a bike, or -1 when the price list has no entry for it.
    int price(int bike) const;
    engine::GameObject* shownModel() const { return CurrentSelectedCar.get(); }

private:
    engine::Ref<engine::GameObject> CurrentSelectedCar;
    engine::Routine LoadScene();
    void showFigures();
    void refreshBuy();
    void showPrice(bool on);
};
