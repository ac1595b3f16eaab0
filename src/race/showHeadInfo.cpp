/*
 * Start takes the rider's name from the object two levels up, showInfoFtn fills in and opens the
 * tag, and Update turns it to the camera until hideInfoFtn closes it. hasRider_ is false until
 * Start has found the rider, and the show, hide and flag operations do nothing before that.
 */
#include "race/showHeadInfo.h"

#include <array>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "ui/Image.h"
#include "ui/Text.h"

engine::Ref<showHeadInfo> showHeadInfo::instance;

namespace {

constexpr std::array<std::string_view, showHeadInfo::kFlagCount> kRiders = {
    "Fennick", "Ivrel",    "Rho-tan", "Dolric", "Teodrin", "Bercan", "Ketzu",
    "Quillaro", "Kazuro", "Tavo",    "Orlen",  "Marvane", "Pellam"};
// Equal to the index of the last entry in kRiders, so that rider and anyone not listed share a
// flag.
constexpr int kOtherFlag = 12;

}  // namespace

int showHeadInfo::flagIndex(std::string_view riderName) {
    for (size_t i = 0; i < kRiders.size(); ++i)
        if (kRiders[i] == riderName) return static_cast<int>(i);
    return kOtherFlag;
}

void showHeadInfo::Start() {
    instance = this;
    const engine::Transform* parent = transform().parent();
    const engine::Transform* rider = parent ? parent->parent() : nullptr;
    hasRider_ = rider != nullptr;
    if (!hasRider_) {
        spdlog::warn("name tag '{}' has no rider object two levels up: it stays hidden",
                     gameObject().path());
        return;
    }
    // Read once, so a later rename of the rider object does not reach the tag or its flag.
    myNameIs = rider->gameObject().name;
}

void showHeadInfo::Update() {
    if (!hasRider_ || !isShowinfo) return;
    // Looked up every frame, so a change of main camera is followed.
    if (engine::GameObject* cam = world().FindWithTag("MainCamera"))
        transform().LookAt(cam->transform().position());
}

void showHeadInfo::showInfoFtn(int myTempPos) {
    if (!hasRider_) return;
    myPosIs = myTempPos;
    if (ui::Text* t = myPos.get()) t->text = std::to_string(myPosIs);
    isShowinfo = true;
    if (engine::GameObject* c = myCanvas.get()) c->SetActive(true);
    if (ui::Text* t = myName.get()) t->text = myNameIs;
    flagPicker();
}

void showHeadInfo::hideInfoFtn() {
    if (!hasRider_) return;
    isShowinfo = false;
    if (engine::GameObject* c = myCanvas.get()) c->SetActive(false);
}

void showHeadInfo::flagPicker() {
    if (!hasRider_) return;
    ui::Image* img = myflag.get();
    if (!img) return;
    const auto i = static_cast<size_t>(flagIndex(myNameIs));
    // The picture list is filled from outside and may be shorter than kFlagCount; the tag then
    // keeps its earlier flag.
    if (i >= flagSprite.size()) {
        spdlog::warn("name tag '{}': no flag picture {} (the tag has {})", gameObject().path(), i,
                     flagSprite.size());
        return;
    }
    img->sprite = flagSprite[i];
}
