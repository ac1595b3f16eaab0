#pragma once
// A number picker of the race setup: number tiles (tagged "0", "1", ...) slide
// through this trigger; the tile inside is enlarged, the others shrink, and
// for a picker tagged "opp" or "lap" the tile's number is stored as the
// opponents or laps of the mode in "ModeSel". Tiles are only taken from a
// strip (their parent) that carries this picker's tag. The engine has one
// physics world, so the tiles' colliders meet this trigger there.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Image.h"

class numberSet : public engine::Component {
public:
    std::vector<engine::Ref<ui::Image>> number;  // one per tile, named like the tiles' tags

    void OnTriggerEnter(engine::Collider& other) override;

    // The tile's tag as a whole number: an optional sign and decimal digits
    // only; nothing for anything else.
    static std::optional<int> parseTag(std::string_view tag);
};
