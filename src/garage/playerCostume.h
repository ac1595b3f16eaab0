#pragma once
// Dresses the ride's bike and rider in the costumes stored in "BikeCostume"
// and "BikerCostume": the models as ridden, as the crash rag-doll and as a
// duplicate model, each on its own material, so only these objects change.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "render/MeshRenderer.h"

class playerCostume : public engine::Component {
public:
    std::vector<std::string> bikeText;   // indexed by "BikeCostume"
    std::vector<std::string> bikerText;  // indexed by "BikerCostume"
    engine::Ref<render::MeshRenderer> bikeRend;
    engine::Ref<render::MeshRenderer> ragDollBikeRend;
    engine::Ref<render::MeshRenderer> bikeCopyRend;
    engine::Ref<render::MeshRenderer> bikerRend;
    engine::Ref<render::MeshRenderer> ragDollBikerRend;
    engine::Ref<render::MeshRenderer> bikerCopyRend;
    int bikeTextNo = 0;
    int bikerTextNo = 0;

    void Start() override;
};
