#include "garage/GarageTypes.h"

#include "engine/Registry.h"
#include "garage/garagenew.h"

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
}
