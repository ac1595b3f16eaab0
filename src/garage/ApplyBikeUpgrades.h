#pragma once
// A marker that bike scenes may carry; it holds nothing and does nothing yet.
#include "engine/Component.h"

class ApplyBikeUpgrades : public engine::Component {
public:
    void Start() override;
};
