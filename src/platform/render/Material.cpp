/*
 * Reads a material from JSON into an existing Material, key by key. A key that is absent leaves
 * its field as it was, and an unknown one is reported as a failure, so a misspelt name does not
 * pass unnoticed.
 */
#include "render/Material.h"

void engine::FieldCodec<render::Material>::read(const nlohmann::json& j, render::Material& out,
                                                LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected a material object");
    for (auto& [k, v] : j.items()) {
        JsonScope s(ctx, k);
        if (k == "color")
            FieldCodec<Color>::read(v, out.color, ctx);
        else if (k == "mainTexture")
            FieldCodec<std::string>::read(v, out.mainTexture, ctx);
        else if (k == "mainTextureOffset")
            FieldCodec<Vec2>::read(v, out.mainTextureOffset, ctx);
        else if (k == "mainTextureScale")
            FieldCodec<Vec2>::read(v, out.mainTextureScale, ctx);
        else if (k == "unlit")
            FieldCodec<bool>::read(v, out.unlit, ctx);
        else if (k == "floats") {
            if (!v.is_object()) ctx.fail("expected an object of numbers");
            for (auto& [fk, fv] : v.items()) {
                JsonScope sf(ctx, fk);
                float f = 0;
                FieldCodec<float>::read(fv, f, ctx);
                // Merges by name: a listed float replaces the old value, and those not listed stay
                // in the map.
                out.floats[fk] = f;
            }
        } else
            ctx.fail("unknown material key '" + k + "'");
    }
}
