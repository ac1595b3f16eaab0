#pragma once
// A harness on the game's own assets with every game component registered.
#include <cstdint>

#include "foundation/GameTypes.h"
#include "testing/Harness.h"

namespace testsupport {

inline engine::testing::Harness::Options gameOptions(uint64_t seed = 1) {
    engine::testing::Harness::Options o;
    o.registerTypes = registerGameTypes;
    o.seed = seed;
    return o;
}

}  // namespace testsupport
