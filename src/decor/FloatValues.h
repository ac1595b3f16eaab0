#pragma once
// A named number with its default, as a settings list in a scene may hold
// it ({"Name": ..., "value": ..., "defaultValue": ...}); nothing in the game reads it.
#include <string>

#include "engine/FieldCodec.h"

struct FloatValues {
    std::string Name;
    float value = 0.f;
    float defaultValue = 0.f;
};

template <>
struct engine::FieldCodec<FloatValues> {
    static void read(const nlohmann::json& j, FloatValues& out, LoadContext& ctx);
};
