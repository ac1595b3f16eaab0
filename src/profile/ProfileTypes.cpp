#include "profile/ProfileTypes.h"

#include "engine/Registry.h"

void registerProfileTypes(engine::Registry& reg) {
    // ---- rider profile ----

    // ---- daily reward ----
    (void)reg;
}
