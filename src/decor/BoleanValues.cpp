/*
 * Decodes one switch record from scene JSON through the shared reader, with bool as the value
 * type.
 */
#include "decor/BoleanValues.h"

#include "decor/NamedValue.h"

void engine::FieldCodec<BoleanValues>::read(const nlohmann::json& j, BoleanValues& out, LoadContext& ctx) {
    decor::readNamedValue<BoleanValues, bool>(j, out, ctx);
}
