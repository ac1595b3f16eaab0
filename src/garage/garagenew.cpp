#include "garage/garagenew.h"

#include <spdlog/spdlog.h>

#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "physics/Rigidbody.h"
#include "prefs/PrefsStore.h"
#include "vehicle_kit/VehicleController.h"

engine::Ref<garagenew> garagenew::instance;

namespace {
void click() {
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->buttonClickYes();
}
}  // namespace

void garagenew::Awake() { instance = this; }

void garagenew::OnDestroy() {
    if (instance == this) instance.reset();
}

void garagenew::OnEnable() {
    // Browsing without choosing never changes the chosen bike.
    bikeCount = world().prefs().GetInt(keys::BikeCostume);
}

int garagenew::bikeTotal() const {
    return ShopCars.empty() ? bikesAvailable : static_cast<int>(ShopCars.size());
}

void garagenew::bikeSelect(int /*bikenum*/) {
    const int total = bikeTotal();
    if (total <= 0) return;
    if (bikeCount < 0 || bikeCount >= total) {
        spdlog::error("garage: bike {} is not one of the {} available; showing bike 0", bikeCount, total);
        bikeCount = 0;
    }
    if (bikeName) bikeName->text = "Bike " + std::to_string(bikeCount + 1);

    if (!CarSpaenPosition || ShopCars.empty()) return;
    engine::Transform& stand = CarSpaenPosition->transform();
    for (engine::Transform* child : std::vector<engine::Transform*>(stand.children()))
        world().DestroyImmediate(&child->gameObject());
    CurrentSelectedCar = nullptr;
    const auto& model = ShopCars[static_cast<size_t>(bikeCount)];
    if (!model) return;
    engine::GameObject* car = world().Instantiate(*model.get(), stand.position(), stand.rotation(), &stand);
    if (!car) {
        spdlog::error("garage: the model of bike {} could not be built", bikeCount);
        return;
    }
    // A model on show stands still: no engine, no falling.
    if (auto* v = car->GetComponent<vehicle_kit::VehicleController>()) v->setEnabled(false);
    if (auto* rb = car->GetComponent<physics::Rigidbody>()) rb->setKinematic(true);
    car->SetActive(true);
    CurrentSelectedCar = car;
}

void garagenew::nextBike() {
    NextFtn = true;
    bikeCount = bikeCount + 1 >= bikeTotal() ? 0 : bikeCount + 1;
    bikeSelect(bikeCount);
    click();
}

void garagenew::prevBike() {
    NextFtn = false;
    bikeCount = bikeCount - 1 < 0 ? bikeTotal() - 1 : bikeCount - 1;
    bikeSelect(bikeCount);
    click();
}

void garagenew::startRaceClick() {
    if (loading) loading->SetActive(true);
    world().prefs().SetInt(keys::BikeCostume, bikeCount);
    StartCoroutine("LoadScene", LoadScene());
    click();
}

engine::Routine garagenew::LoadScene() {
    co_await engine::WaitForSeconds{1.f};
    engine::SceneManager::LoadScene("GamePlay");
}
