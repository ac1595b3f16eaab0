#pragma once
// The costume screen of the menu: steps through the bike and rider costumes,
// shows them on the preview, stores the choice in "BikeCostume" and
// "BikerCostume", shows the ride figures that go with the rider's costume,
// and leads on to the mode selection scene.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "render/MeshRenderer.h"
#include "ui/Image.h"
#include "ui/Text.h"

class StoreController : public engine::Component {
public:
    std::vector<std::string> bikeText;   // bike costume textures (asset paths)
    std::vector<std::string> bikerText;  // rider costume textures (asset paths)
    engine::Ref<render::MeshRenderer> bikeRend;   // 3D preview bike, if the screen has one
    engine::Ref<render::MeshRenderer> bikerRend;  // 3D preview rider, if the screen has one
    int bikeTextNo = 0;   // 0..4
    int bikerTextNo = 0;  // 0..9
    engine::Ref<ui::Text> textBikePower;
    engine::Ref<ui::Text> Brakingtext;
    engine::Ref<ui::Text> TurningText;
    engine::Ref<ui::Text> FuelTanktext;
    engine::Ref<ui::Text> EngineOiltext;
    // Flat swatches of the chosen textures, for a screen without 3D preview.
    engine::Ref<ui::Image> bikeSwatch;
    engine::Ref<ui::Image> bikerSwatch;

    static constexpr int kBikeCostumes = 5;
    static constexpr int kBikerCostumes = 10;

    // Opening the screen stores the choice it shows, the first time and
    // every time it is opened again (the garage may have stored another
    // bike meanwhile).
    void Start() override;
    void OnEnable() override;

    void nextBikeTex();
    void PrevBikeTex();
    // Dresses the preview, stores the choice and shows its figures.
    void updateCostume();
    // On to the mode selection scene, with the confirm click.
    void GotoModeSel();

    // The figures of a rider costume, as shown.
    static std::string power(int n);
    static std::string braking(int n);
    static std::string turning(int n);
    static std::string fuel(int n);
    static std::string engineOil(int n);

private:
    bool started_ = false;
};
