#pragma once
// A name tag floating above a rider: the rider's name (the name of the
// object two levels up, the rider object), race position and country flag,
// turned to face the camera while shown. A tag without two parents above it
// does nothing (one log line).
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}
namespace ui {
class Image;
class Text;
}  // namespace ui

class showHeadInfo : public engine::Component {
public:
    static constexpr int kFlagCount = 13;

    engine::Ref<engine::GameObject> myCanvas;
    engine::Ref<ui::Text> myName;
    engine::Ref<ui::Text> myPos;
    bool isShowinfo = false;
    std::vector<std::string> flagSprite;  // country flag pictures, by flagIndex
    engine::Ref<ui::Image> myflag;
    std::string myNameIs;
    int myPosIs = 0;

    static engine::Ref<showHeadInfo> instance;

    void Start() override;
    void Update() override;

    void showInfoFtn(int myTempPos);
    void hideInfoFtn();
    void flagPicker();

    // The flag of a rider: the opponents' own flags, 12 for anyone else.
    static int flagIndex(std::string_view riderName);

private:
    bool hasRider_ = false;
};
