#include "garage/GarageTypes.h"

#include "engine/Registry.h"

void registerGarageTypes(engine::Registry& reg) { (void)reg; }
