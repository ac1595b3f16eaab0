#pragma once
// A drop-down list: shows the chosen option's text; a click opens the list of
// options below it (drawn on top of its canvas), a click on an option chooses
// it and closes the list, a click anywhere else closes it.
#include <string>
#include <vector>

#include "engine/Binding.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Text.h"

namespace ui {

class Dropdown : public engine::Component {
public:
    std::vector<std::string> options;
    int value = 0;
    bool interactable = true;
    engine::Ref<Text> captionText;  // shows the chosen option; drawn by the dropdown itself when empty
    engine::BindingList onValueChanged;

    void Awake() override { refreshShownValue(); }
    void OnDisable() override { expanded_ = false; }

    // Chooses an option (clamped to the list); fires onValueChanged when it changes.
    void setValue(int v);
    void Show();
    void Hide() { expanded_ = false; }
    bool expanded() const { return expanded_; }
    bool usable() const { return interactable && isActiveAndEnabled() && !options.empty(); }
    // The chosen option's text, or empty when there are no options.
    std::string captionString() const;
    void refreshShownValue();

private:
    bool expanded_ = false;
};

}  // namespace ui
