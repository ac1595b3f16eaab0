/*
 * Builds a world and fills its registry before handing it to the caller. makeGameWorld adds the
 * platform types first, then registerGameTypes runs each folder's registration in turn on the same
 * registry.
 */
#include "foundation/GameTypes.h"

#include "PlatformTypes.h"
#include "foundation/FoundationTypes.h"
#include "gameplay/GameplayTypes.h"
#include "garage/GarageTypes.h"
#include "menus/MenusTypes.h"
#include "profile/ProfileTypes.h"
#include "race/RaceTypes.h"
#include "decor/DecorTypes.h"
#include "services/ServicesTypes.h"
#include "vehicle/VehicleTypes.h"

void registerGameTypes(engine::Registry& reg) {
    registerFoundationTypes(reg);
    registerGameplayTypes(reg);
    registerVehicleTypes(reg);
    registerMenusTypes(reg);
    registerGarageTypes(reg);
    registerProfileTypes(reg);
    registerServicesTypes(reg);
    registerRaceTypes(reg);
    registerDecorTypes(reg);
}

std::unique_ptr<engine::World> makeGameWorld(engine::WorldConfig config) {
    auto world = std::make_unique<engine::World>(std::move(config));
    // Registration uses the registry reached through the world, so the world must exist first.
    engine::registerPlatformTypes(world->registry());
    registerGameTypes(world->registry());
    return world;
}
