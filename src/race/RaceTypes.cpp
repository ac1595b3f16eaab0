#include "race/RaceTypes.h"

#include "engine/Registry.h"

void registerRaceTypes(engine::Registry& reg) { (void)reg; }
