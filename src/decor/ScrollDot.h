#pragma once
// A two-page indicator under a scrolling list: when shown, the bar snaps back
// to its start; then the dot of the page in view is lit.
#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Scrollbar.h"

class ScrollDot : public engine::Component {
public:
    engine::Ref<engine::GameObject> YellowDot1;  // first page
    engine::Ref<engine::GameObject> YellowDot2;  // second page
    engine::Ref<ui::Scrollbar> ScrollBar;

    void OnEnable() override;
    void FixedUpdate() override;

private:
    bool isUpdateScrollBarValue = false;
};
