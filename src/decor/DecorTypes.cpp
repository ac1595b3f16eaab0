#include "decor/DecorTypes.h"

#include "engine/Registry.h"

void registerDecorTypes(engine::Registry& reg) { (void)reg; }
