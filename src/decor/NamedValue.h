/*
 * Reads one record in three steps: check its shape and keys, reset the output, then decode the
 * keys that are present. V picks the codec for both values, so the record types share one path.
 */
#pragma once
// Reading a named-value record ({"Name": ..., "value": ..., "defaultValue": ...})
// from scene data; shared by BoleanValues, FloatValues and StringValues.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/FieldCodec.h"
#include "engine/LoadContext.h"

namespace decor {

template <class Record, class V>
void readNamedValue(const nlohmann::json& j, Record& out, engine::LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected a named-value object");
    // Naming the unknown key makes a misspelling such as "Value" show up instead of being passed
    // over.
    for (auto& [k, v] : j.items())
        if (k != "Name" && k != "value" && k != "defaultValue") ctx.fail("unknown key '" + k + "'");
    // The reset lets absent keys take the record's own defaults rather than whatever out held
    // before.
    out = Record{};
    if (j.contains("Name")) {
        engine::JsonScope s(ctx, "Name");
        engine::FieldCodec<std::string>::read(j["Name"], out.Name, ctx);
    }
    if (j.contains("value")) {
        engine::JsonScope s(ctx, "value");
        engine::FieldCodec<V>::read(j["value"], out.value, ctx);
    }
    if (j.contains("defaultValue")) {
        engine::JsonScope s(ctx, "defaultValue");
        engine::FieldCodec<V>::read(j["defaultValue"], out.defaultValue, ctx);
    }
}

}  // namespace decor
