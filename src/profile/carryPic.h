#pragma once
// Carries the rider's picture into the result dialogs of each ride: a
// persistent single copy that binds to the dialog of every new ride scene.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace ui {
class RawImage;
}

class carryPic : public engine::Component {
public:
    static engine::Ref<carryPic> instance;
    std::string profilePic;  // a texture name; empty leaves the dialogs' own picture
    engine::Ref<ui::RawImage> compDlgPic;
    engine::Ref<ui::RawImage> failDlgPic;

    void Awake() override;
    void FixedUpdate() override { setProfPic(); }
    void setProfPic();
};
