#include "menus/MenusTypes.h"

#include "engine/Registry.h"

void registerMenusTypes(engine::Registry& reg) {
    // ---- hub and main menu ----

    // ---- race setup panels and career ----
    (void)reg;
}
