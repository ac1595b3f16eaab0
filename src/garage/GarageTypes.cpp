/*
 * Describes the garage and costume components to the engine's registry, tying a text name to each
 * listed member. One function makes a chain of calls per type: add names the type, field ties a
 * name to a data member and op ties one to a method. The names are plain strings, so the compiler
 * checks the member pointers but not the spelling beside them.
 */
#include "garage/GarageTypes.h"

#include "engine/Registry.h"
#include "garage/ApplyBikeUpgrades.h"
#include "garage/StoreController.h"
#include "garage/garagenew.h"
#include "garage/playerCostume.h"
#include "garage/selectTrailTexture.h"
#include "garage/rotateBike.h"

// Works on the caller's registry and keeps nothing itself. The short aliases inside serve just to
// keep the member pointers readable.
void registerGarageTypes(engine::Registry& reg) {
    // ---- garage ----
    using G = garagenew;
    // Renaming a member in C++ does not change its string. Spellings such as "CarSpaenPosition"
    // and "Brack" match the members as they stand, so change both sides, and whatever data uses
    // the name, together.
    reg.add<G>("garagenew")
        .field("garageBackbtn", &G::garageBackbtn)
        .field("loading", &G::loading)
        .field("purchaseButton", &G::purchaseButton)
        .field("PlayBtnObj", &G::PlayBtnObj)
        .field("SelectBtnObj", &G::SelectBtnObj)
        .field("CarSpaenPosition", &G::CarSpaenPosition)
        .field("ShopCars", &G::ShopCars)
        .field("CarNames", &G::CarNames)
        .field("CarPrices", &G::CarPrices)
        .field("PriceText", &G::PriceText)
        .field("bikeCount", &G::bikeCount)
        .field("MessagePanel", &G::MessagePanel)
        .field("messageTitle", &G::messageTitle)
        .field("message", &G::message)
        .field("CarLockImgs", &G::CarLockImgs)
        .field("Speed", &G::Speed)
        .field("Brack", &G::Brack)
        .field("Handling", &G::Handling)
        .field("Nitro", &G::Nitro)
        .field("NextFtn", &G::NextFtn)
        .field("priceTag", &G::priceTag)
        .field("bikeName", &G::bikeName)
        .field("speedText", &G::speedText)
        .field("torqueText", &G::torqueText)
        .field("handlingText", &G::handlingText)
        .field("bikesAvailable", &G::bikesAvailable)
        .op("bikeSelect", &G::bikeSelect)
        .op("nextBike", &G::nextBike)
        .op("prevBike", &G::prevBike)
        .op("nextOrPrev", &G::nextOrPrev)
        .op("OnButtonSelectCar", &G::OnButtonSelectCar)
        .op("OnButtonPurchase", &G::OnButtonPurchase)
        .op("HidePurchaseBtn", &G::HidePurchaseBtn)
        .op("HideCarSelectionBtnObj", &G::HideCarSelectionBtnObj)
        .op("heavyBikeSelect", &G::heavyBikeSelect)
        .op("bikeSelectftn", &G::bikeSelectftn)
        .op("startRaceClick", &G::startRaceClick)
        .op("garageBackFtn", &G::garageBackFtn)
        .op("ShowToastMsg", &G::ShowToastMsg)
        .op("closeMessage", &G::closeMessage);
    // The only field registered for this type is its step; it has no ops.
    reg.add<rotateBike>("rotateBike").field("step", &rotateBike::step);

    // ---- costume store ----
    using S = StoreController;
    // The private started_ flag is not registered and begins as false from its initialiser. Start
    // and OnEnable are virtual overrides and are not listed as ops. The costume counts are
    // compile-time constants, so the registered texture lists can differ from them in length;
    // updateCostume copes with that through pick.
    reg.add<S>("StoreController")
        .field("bikeText", &S::bikeText)
        .field("bikerText", &S::bikerText)
        .field("bikeRend", &S::bikeRend)
        .field("bikerRend", &S::bikerRend)
        .field("bikeTextNo", &S::bikeTextNo)
        .field("bikerTextNo", &S::bikerTextNo)
        .field("textBikePower", &S::textBikePower)
        .field("Brakingtext", &S::Brakingtext)
        .field("TurningText", &S::TurningText)
        .field("FuelTanktext", &S::FuelTanktext)
        .field("EngineOiltext", &S::EngineOiltext)
        .field("bikeSwatch", &S::bikeSwatch)
        .field("bikerSwatch", &S::bikerSwatch)
        .op("nextBikeTex", &S::nextBikeTex)
        .op("PrevBikeTex", &S::PrevBikeTex)
        .op("updateCostume", &S::updateCostume)
        .op("GotoModeSel", &S::GotoModeSel);
    using P = playerCostume;
    // Fields alone, no ops. bikeText and bikerText also appear under StoreController, but each
    // name is tied to a member of its own class, so filling one does not fill the other.
    reg.add<P>("playerCostume")
        .field("bikeText", &P::bikeText)
        .field("bikerText", &P::bikerText)
        .field("bikeRend", &P::bikeRend)
        .field("ragDollBikeRend", &P::ragDollBikeRend)
        .field("bikeCopyRend", &P::bikeCopyRend)
        .field("bikerRend", &P::bikerRend)
        .field("ragDollBikerRend", &P::ragDollBikerRend)
        .field("bikerCopyRend", &P::bikerCopyRend);
    using T = selectTrailTexture;
    // Again fields alone. The texture lists named here belong to this class, apart from those of
    // the two types above.
    reg.add<T>("selectTrailTexture")
        .field("bikemat", &T::bikemat)
        .field("bikermat", &T::bikermat)
        .field("helmetmat", &T::helmetmat)
        .field("bikeText", &T::bikeText)
        .field("bikerText", &T::bikerText)
        .field("helmetText", &T::helmetText);
    // Registered without fields or ops, since the class declares nothing but its Start.
    reg.add<ApplyBikeUpgrades>("ApplyBikeUpgrades");
}
