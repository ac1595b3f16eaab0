/*
 * Keeps the chosen index within the options and the caption in step with it.
 */
#include "ui/Dropdown.h"

#include <algorithm>

namespace ui {

void Dropdown::setValue(int v) {
    const int n = static_cast<int>(options.size());
    // An empty list gives 0, since clamp needs a valid range; with three options, 7 becomes 2.
    v = n == 0 ? 0 : std::clamp(v, 0, n - 1);
    if (v == value) return;
    value = v;
    // The caption is updated before listeners run.
    refreshShownValue();
    engine::invokeAll(onValueChanged);
}

void Dropdown::Show() {
    if (usable()) expanded_ = true;
}

std::string Dropdown::captionString() const {
    if (options.empty()) return {};
    return options[static_cast<size_t>(std::clamp(value, 0, static_cast<int>(options.size()) - 1))];
}

void Dropdown::refreshShownValue() {
    if (Text* t = captionText.get()) t->text = captionString();
}

}  // namespace ui
