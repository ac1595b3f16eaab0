#pragma once
// The question shown when a knockout run can be resumed: continue it with
// the stored settings, or restart it from the track panel.
#include "engine/Component.h"

class askPanel : public engine::Component {
public:
    void continueBtnFtn();
    void restartBtnFtn();
};
