#include "render/MeshRenderer.h"

void engine::FieldCodec<render::MeshShape>::read(const nlohmann::json& j, render::MeshShape& out,
                                                 LoadContext& ctx) {
    if (!j.is_object() || !j.contains("shape") || !j["shape"].is_string())
        ctx.fail("expected {\"shape\": ...}");
    const std::string shape = j["shape"].get<std::string>();
    auto num = [&](const char* key, float def) {
        if (!j.contains(key)) return def;
        JsonScope s(ctx, key);
        float f = def;
        FieldCodec<float>::read(j[key], f, ctx);
        if (f <= 0.f) ctx.fail("must be above 0");
        return f;
    };
    auto vec = [&](const char* key, Vec3 def) {
        if (!j.contains(key)) return def;
        JsonScope s(ctx, key);
        Vec3 v = def;
        FieldCodec<Vec3>::read(j[key], v, ctx);
        return v;
    };
    if (shape == "box")
        out.mesh = render::Mesh::box(vec("size", Vec3(1)));
    else if (shape == "sphere")
        out.mesh = render::Mesh::sphere(num("radius", 0.5f));
    else if (shape == "cylinder")
        out.mesh = render::Mesh::cylinder(num("radius", 0.5f), num("height", 1.f));
    else if (shape == "wedge") {
        const Vec3 s = vec("size", Vec3(1));
        out.mesh = render::Mesh::wedge(s.x, s.y, s.z);
    } else {
        JsonScope s(ctx, "shape");
        ctx.fail("unknown shape '" + shape + "'");
    }
}
