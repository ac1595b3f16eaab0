/*
 * Decodes one text record through the shared reader, with std::string as the value type.
 */
#include "decor/StringValues.h"

#include "decor/NamedValue.h"

void engine::FieldCodec<StringValues>::read(const nlohmann::json& j, StringValues& out, LoadContext& ctx) {
    decor::readNamedValue<StringValues, std::string>(j, out, ctx);
}
