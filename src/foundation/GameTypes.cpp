#include "foundation/GameTypes.h"

#include "foundation/FoundationTypes.h"
#include "gameplay/GameplayTypes.h"
#include "vehicle/VehicleTypes.h"

void registerGameTypes(engine::Registry& reg) {
    registerFoundationTypes(reg);
    registerGameplayTypes(reg);
    registerVehicleTypes(reg);
}
