#pragma once
// A named switch with its default, as a settings list in a scene may hold
// it ({"Name": ..., "value": ..., "defaultValue": ...}); nothing in the game reads it.
#include <string>

#include "engine/FieldCodec.h"

struct BoleanValues {
    std::string Name;
    bool value = false;
    bool defaultValue = false;
};

template <>
struct engine::FieldCodec<BoleanValues> {
    static void read(const nlohmann::json& j, BoleanValues& out, LoadContext& ctx);
};
