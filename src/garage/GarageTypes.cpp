#include "garage/GarageTypes.h"

#include "engine/Registry.h"
#include "garage/ApplyBikeUpgrades.h"
#include "garage/StoreController.h"
#include "garage/garagenew.h"
#include "garage/playerCostume.h"
#include "garage/selectTrailTexture.h"

void registerGarageTypes(engine::Registry& reg) {
    // ---- garage ----
    using G = garagenew;
    reg.add<G>("garagenew")
        .field("loading", &G::loading)
        .field("CarSpaenPosition", &G::CarSpaenPosition)
        .field("ShopCars", &G::ShopCars)
        .field("bikeName", &G::bikeName)
        .field("bikeCount", &G::bikeCount)
        .field("bikesAvailable", &G::bikesAvailable)
        .op("bikeSelect", &G::bikeSelect)
        .op("nextBike", &G::nextBike)
        .op("prevBike", &G::prevBike)
        .op("startRaceClick", &G::startRaceClick);

    // ---- costume store ----
    using S = StoreController;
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
    reg.add<T>("selectTrailTexture")
        .field("bikemat", &T::bikemat)
        .field("bikermat", &T::bikermat)
        .field("helmetmat", &T::helmetmat)
        .field("bikeText", &T::bikeText)
        .field("bikerText", &T::bikerText)
        .field("helmetText", &T::helmetText);
    reg.add<ApplyBikeUpgrades>("ApplyBikeUpgrades");
}
