/*
 * Steps through the bikes, sells them and hands the chosen one to the ride. bikeCount is the
 * shared state: the step methods change it and call bikeSelect, which rebuilds the model on the
 * turntable and sets the figures, price and buttons from it. Ownership, cash and the chosen bike
 * live in the preference store, so buying or choosing is a write there, and playerCostume reads
 * the choice back. OnEnable loads bikeCount from the store, and Start shows that bike if none is
 * on show yet. Update rechecks the buy button each frame.
 */
#include "garage/garagenew.h"

#include <cmath>
#include <cstdio>

#include <spdlog/spdlog.h>

#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "services/ShowToast.h"
#include "gameplay/NumberFormat.h"
#include "menus/mainSceneHandler.h"
#include "physics/Rigidbody.h"
#include "prefs/PrefsStore.h"
#include "vehicle_kit/VehicleController.h"

engine::Ref<garagenew> garagenew::instance;

namespace {

constexpr const char* kUnlocked = "unlock";

GameMusicSetter* director() { return GameMusicSetter::instance.get(); }

void click() {
    if (GameMusicSetter* d = director()) d->buttonClickYes();
}

void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// Without a hub this is false, so the garage acts as on the way to a race and offers the play
// button.
bool fromStore() {
    const mainSceneHandler* hub = mainSceneHandler::instance.get();
    return hub && hub->isFromStore;
}

}  // namespace

void garagenew::Awake() { instance = this; }

void garagenew::Start() {
    show(MessagePanel, false);
    instance = this;
    // The hub usually put a bike on show already when it opened the garage.
    if (!CurrentSelectedCar) bikeSelect(bikeCount);
}

void garagenew::OnDestroy() {
    // Another garage may have taken the instance since, and that one must stay registered.
    if (instance == this) instance.reset();
}

void garagenew::OnEnable() {
    // Browsing without choosing never changes the chosen bike.
    bikeCount = world().prefs().GetInt(keys::BikeCostume);
    show(garageBackbtn, true);
}

void garagenew::OnDisable() { show(garageBackbtn, false); }

void garagenew::Update() {
    // Cash can change while the garage is open (a reward, a purchase).
    refreshBuy();
}

int garagenew::bikeTotal() const {
    return ShopCars.empty() ? bikesAvailable : static_cast<int>(ShopCars.size());
}

bool garagenew::owned(int bike) const {
    // The first bike is every rider's own, even if its key was lost.
    if (bike == 0) return true;
    // A bike counts as owned only when its key holds exactly this text, which OnButtonPurchase
    // writes.
    return world().prefs().GetString(keys::withNumber(keys::Bike, bike)) == kUnlocked;
}

int garagenew::price(int bike) const {
    // Callers test for a price below 0, so a negative entry in the list also keeps a bike from
    // being sold, while 0 is a valid price.
    if (bike < 0 || bike >= static_cast<int>(CarPrices.size())) return -1;
    return CarPrices[static_cast<size_t>(bike)];
}

void garagenew::bikeSelect(int /*bikenum*/) {
    const int total = bikeTotal();
    if (total <= 0) return;
    // The number can come from the store or from OnButtonSelectCar, and neither checks it. With 3
    // bikes, 3 or -1 falls back to 0; without this the index into ShopCars below would fall
    // outside the list.
    if (bikeCount < 0 || bikeCount >= total) {
        spdlog::error("garage: bike {} is not one of the {} available; showing bike 0", bikeCount, total);
        bikeCount = 0;
    }
    if (bikeName) bikeName->text = "Bike " + std::to_string(bikeCount + 1);

    if (CarSpaenPosition && !ShopCars.empty()) {
        engine::Transform& stand = CarSpaenPosition->transform();
        // Loops over a copy of the child list, because destroying a child at once alters the list
        // being walked.
        for (engine::Transform* child : std::vector<engine::Transform*>(stand.children()))
            world().DestroyImmediate(&child->gameObject());
        // Cleared before building, so a failed build leaves no bike on show and showFigures blanks
        // its texts.
        CurrentSelectedCar = nullptr;
        const auto& model = ShopCars[static_cast<size_t>(bikeCount)];
        engine::GameObject* car =
            model ? world().Instantiate(*model.get(), stand.position(), stand.rotation(), &stand) : nullptr;
        if (car) {
            // A bike on show stands still: no engine, no falling.
            if (auto* v = car->GetComponent<vehicle_kit::VehicleController>()) v->setEnabled(false);
            if (auto* rb = car->GetComponent<physics::Rigidbody>()) rb->setKinematic(true);
            car->SetActive(true);
            CurrentSelectedCar = car;
        } else {
            spdlog::error("garage: the model of bike {} could not be built", bikeCount);
        }
    }
    showFigures();

    if (owned(bikeCount)) {
        // The order matters: the first call switches off all three buttons, then HidePurchaseBtn,
        // despite its name, switches on select or play.
        HideCarSelectionBtnObj();
        HidePurchaseBtn();
        heavyBikeSelect(bikeCount);
        showPrice(false);
    } else {
        const int p = price(bikeCount);
        if (p < 0) spdlog::error("garage: bike {} has no price; it cannot be bought", bikeCount);
        if (PriceText) PriceText->text = p < 0 ? std::string("-") : std::to_string(p);
        showPrice(true);
        show(purchaseButton, true);
        show(PlayBtnObj, false);
        // A locked bike cannot be chosen.
        show(SelectBtnObj, false);
    }
    refreshBuy();
}

void garagenew::showPrice(bool on) {
    if (priceTag) priceTag->SetActive(on);
    else if (PriceText) PriceText->gameObject().SetActive(on);
}

void garagenew::refreshBuy() {
    if (!purchaseButton) return;
    if (auto* b = purchaseButton->GetComponent<ui::Button>()) {
        const int p = price(bikeCount);
        // The p >= 0 test is needed because -1 would pass the cash test. Cash equal to the price
        // is enough: 500 buys a bike of 500.
        b->interactable = !owned(bikeCount) && p >= 0 && world().prefs().GetInt(keys::TotalCash) >= p;
    }
}

void garagenew::showFigures() {
    const auto* v = CurrentSelectedCar ? CurrentSelectedCar->GetComponent<vehicle_kit::VehicleController>()
                                       : nullptr;
    // With no model, or one without a controller, the texts are emptied so the last bike's figures
    // do not linger.
    if (!v) {
        for (ui::Text* t : {speedText.get(), torqueText.get(), handlingText.get()})
            if (t) t->text.clear();
        return;
    }
    if (speedText) speedText->text = "TOP SPEED  " + numfmt::n0(std::lround(v->topSpeed)) + " km/h";
    if (torqueText) torqueText->text = "TORQUE  " + numfmt::n0(std::lround(v->maxEngineTorque)) + " Nm";
    if (handlingText) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "HANDLING  grip %.2f  lean %ld deg", static_cast<double>(v->grip),
                      std::lround(v->maxLeanAngle));
        handlingText->text = buf;
    }
}

void garagenew::nextBike() {
    NextFtn = true;
    // Wraps at the end: with 3 bikes, a step forward from 2 would give 3, which is past the last,
    // so it becomes 0. prevBike wraps the other way, from 0 to 2.
    bikeCount = bikeCount + 1 >= bikeTotal() ? 0 : bikeCount + 1;
    bikeSelect(bikeCount);
    click();
}

void garagenew::prevBike() {
    NextFtn = false;
    bikeCount = bikeCount - 1 < 0 ? bikeTotal() - 1 : bikeCount - 1;
    bikeSelect(bikeCount);
    click();
}

void garagenew::nextOrPrev(bool isNext) {
    if (isNext) nextBike();
    else prevBike();
}

// Records the number without redrawing; the model, price and buttons follow when bikeSelect next
// runs.
void garagenew::OnButtonSelectCar(int value) {
    bikeCount = value;
    click();
}

void garagenew::OnButtonPurchase() {
    if (owned(bikeCount)) {
        spdlog::info("garage: bike {} is owned already; nothing to buy", bikeCount);
        return;
    }
    const int p = price(bikeCount);
    if (p < 0) {
        spdlog::error("garage: bike {} has no price; it cannot be bought", bikeCount);
        return;
    }
    prefs::PrefsStore& store = world().prefs();
    const int cash = store.GetInt(keys::TotalCash);
    // With cash 300 and a price of 500 the message asks for 200 more, and nothing is stored.
    if (p > cash) {
        if (messageTitle) messageTitle->text = "Not Enough Cash";
        if (message) message->text = "You need " + std::to_string(p - cash) + " more to unlock this Beast";
        show(MessagePanel, true);
        return;
    }
    store.SetInt(keys::TotalCash, cash - p);
    store.SetString(keys::withNumber(keys::Bike, bikeCount), kUnlocked);
    spdlog::info("garage: bought bike {} for {}; cash {}", bikeCount, p, cash - p);
    show(purchaseButton, false);
    showPrice(false);
    HideCarSelectionBtnObj();
    HidePurchaseBtn();
    if (GameMusicSetter* d = director()) d->coinPurPlay();
}

void garagenew::HidePurchaseBtn() {
    // Browsing from the main menu chooses the bike; on the way to a race it starts the race.
    if (fromStore()) show(SelectBtnObj, true);
    else show(PlayBtnObj, true);
}

void garagenew::HideCarSelectionBtnObj() {
    show(purchaseButton, false);
    show(PlayBtnObj, false);
    show(SelectBtnObj, false);
}

// bikeSelect calls this for each owned bike it shows, so the rider's costume is stored while
// browsing. BikeCostume waits for bikeSelectftn or startRaceClick.
void garagenew::heavyBikeSelect(int num) {
    world().prefs().SetString(keys::playerbike, "heavybike");
    world().prefs().SetInt(keys::BikerCostume, num);
}

void garagenew::bikeSelectftn() {
    if (!owned(bikeCount)) {
        spdlog::info("garage: bike {} is locked; it cannot be chosen", bikeCount);
        return;
    }
    world().prefs().SetInt(keys::BikeCostume, bikeCount);
    if (mainSceneHandler* hub = mainSceneHandler::instance.get()) hub->activeMenu();
}

void garagenew::startRaceClick() {
    if (!owned(bikeCount)) {
        spdlog::info("garage: bike {} is locked; no race on it", bikeCount);
        return;
    }
    show(loading, true);
    // Stored before the scene changes, because playerCostume reads it when it starts.
    world().prefs().SetInt(keys::BikeCostume, bikeCount);
    StartCoroutine("LoadScene", LoadScene());
    click();
}

engine::Routine garagenew::LoadScene() {
    co_await engine::WaitForSeconds{1.f};
    engine::SceneManager::LoadScene("GamePlay");
}

void garagenew::garageBackFtn() {
    if (mainSceneHandler* hub = mainSceneHandler::instance.get()) hub->activeLodtracks();
    show(garageBackbtn, false);
}

void garagenew::ShowToastMsg(const std::string& str) { ShowToast::showToastMessage(str); }

void garagenew::closeMessage() {
    show(MessagePanel, false);
    click();
}
