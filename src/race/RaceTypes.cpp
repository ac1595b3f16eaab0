#include "race/RaceTypes.h"

#include "engine/Registry.h"
#include "race/RaceGlueTypes.h"

void registerRaceTypes(engine::Registry& reg) {
    (void)reg;
    registerRaceGlueTypes(reg);
}
