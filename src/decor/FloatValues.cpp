/*
 * Decodes one number record through the shared reader, with float as the value type.
 */
#include "decor/FloatValues.h"

#include "decor/NamedValue.h"

void engine::FieldCodec<FloatValues>::read(const nlohmann::json& j, FloatValues& out, LoadContext& ctx) {
    decor::readNamedValue<FloatValues, float>(j, out, ctx);
}
