#pragma once
// A marker that names a goal; nothing moves it.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class moveTo : public engine::Component {
public:
    engine::Ref<engine::GameObject> goal;
};
