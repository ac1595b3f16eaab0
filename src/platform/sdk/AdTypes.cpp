/*
 * Puts AdCardView and its Close and Open operations into the registry by name.
 */
#include "sdk/AdTypes.h"

#include "engine/Registry.h"
#include "sdk/AdCardView.h"

namespace sdk {

void registerAdTypes(engine::Registry& reg) {
    reg.add<AdCardView>("AdCardView").op("Close", &AdCardView::Close).op("Open", &AdCardView::Open);
}

}  // namespace sdk
