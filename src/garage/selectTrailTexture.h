#pragma once
// Gives a bike that is not the player's a random look when it starts: one
// index, the same for the bike, its rider and the helmet, so they match.
// Each of bikemat, bikermat and helmetmat lists the renderers that share that
// material; all of them change together.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "render/MeshRenderer.h"

class selectTrailTexture : public engine::Component {
public:
    std::vector<engine::Ref<render::MeshRenderer>> bikemat;
    std::vector<engine::Ref<render::MeshRenderer>> bikermat;
    std::vector<engine::Ref<render::MeshRenderer>> helmetmat;
    std::vector<std::string> bikeText;
    std::vector<std::string> bikerText;
    std::vector<std::string> helmetText;

    static constexpr int kLooks = 5;

    void Start() override;
    int chosen() const { return chosen_; }

private:
    int chosen_ = -1;
};
