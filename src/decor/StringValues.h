#pragma once
// A named text with its default, as a settings list in a scene may hold
// it ({"Name": ..., "value": ..., "defaultValue": ...}); nothing in the game reads it.
#include <string>

#include "engine/FieldCodec.h"

struct StringValues {
    std::string Name;
    std::string value;
    std::string defaultValue;
};

template <>
struct engine::FieldCodec<StringValues> {
    static void read(const nlohmann::json& j, StringValues& out, LoadContext& ctx);
};
