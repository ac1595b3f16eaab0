#pragma once
// How a surface is drawn: colour, main texture with offset and scale
// (scrolling arrows move the offset), and named float properties ("_Emission",
// 0..1: the share of the colour that shows unlit, for lamps and lit windows;
// "_ReceiveShadows" 0: the sun's shadows are not looked up on it;
// "_SeeThroughShell" 1 on a see-through material: only the nearest surface of
// such things is drawn, as one translucent shell).
#include <map>
#include <string>

#include "engine/FieldCodec.h"
#include "engine/Math.h"

namespace render {

struct Material {
    engine::Color color;
    std::string mainTexture;  // asset path; empty: plain colour ("checker" for a generated grid)
    engine::Vec2 mainTextureOffset{0.f};
    engine::Vec2 mainTextureScale{1.f};
    std::map<std::string, float, std::less<>> floats;
    bool unlit = false;

    float GetFloat(std::string_view name) const {
        auto it = floats.find(name);
        return it == floats.end() ? 0.f : it->second;
    }
    void SetFloat(std::string_view name, float v) { floats[std::string(name)] = v; }
};

}  // namespace render

template <>
struct engine::FieldCodec<render::Material> {
    static void read(const nlohmann::json& j, render::Material& out, LoadContext& ctx);
};
