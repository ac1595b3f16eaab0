#include "race/TurnIndicators.h"

#include "engine/GameObject.h"
#include "ui/Image.h"

engine::Ref<TurnIndicators> TurnIndicators::instance;

void TurnIndicators::Start() { instance = this; }

void TurnIndicators::show(const std::string& picture) {
    engine::GameObject* sign = turnGuider.get();
    if (!sign) return;
    if (ui::Image* img = sign->GetComponent<ui::Image>()) img->sprite = picture;
    sign->SetActive(true);
    // On an inactive object the routine does not start (logged by the
    // engine) and the sign stays up.
    StartCoroutine("justForDelay", justForDelay());
}

engine::Routine TurnIndicators::justForDelay() {
    co_await engine::WaitForSeconds{kShowSeconds};
    if (engine::GameObject* sign = turnGuider.get()) sign->SetActive(false);
}
