#include "foundation/GameTypes.h"

#include "foundation/FoundationTypes.h"

void registerGameTypes(engine::Registry& reg) {
    registerFoundationTypes(reg);
}
