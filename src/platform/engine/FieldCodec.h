/*
 * Checks that a JSON value has the right kind and range, then stores it in a typed field; the
 * field's type picks the specialisation at compile time. Containers hand their elements on to the
 * codec of the element type, so a vector of references or enums needs no code of its own.
 * References are read in two steps: the path is taken now and the object is found in a fix-up
 * queued with ctx.later. The code after a failed check relies on ctx.fail not returning.
 */
#pragma once
// Readers that turn JSON values of a scene file into component fields.
// Specialise FieldCodec<T> to make a new field type settable from scenes.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/GameObject.h"
#include "engine/LoadContext.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

template <class T>
struct FieldCodec {
    // The condition depends on T, so it fails when a field of an unsupported type is actually
    // read, not when this header is included.
    static_assert(sizeof(T) == 0, "no FieldCodec for this field type");
};

template <>
struct FieldCodec<bool> {
    static void read(const nlohmann::json& j, bool& out, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.fail("expected true or false");
        out = j.get<bool>();
    }
};

template <>
struct FieldCodec<int> {
    static void read(const nlohmann::json& j, int& out, LoadContext& ctx) {
        // A number written with a fraction part is refused even when it is whole, such as 3.0.
        if (!j.is_number_integer()) ctx.fail("expected a whole number");
        const auto v = j.get<long long>();
        // Read as 64 bits first so that the range can be tested before narrowing: 3000000000 is
        // reported instead of wrapping to a negative int.
        if (v < INT32_MIN || v > INT32_MAX) ctx.fail("number out of range");
        out = static_cast<int>(v);
    }
};

// A JSON number as a float; numbers beyond a float's range are bad data, not infinity.
inline float readFloat(const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.fail("expected a number");
    const double d = j.get<double>();
    // Written as a negated <= so that NaN, which fails any such comparison, is refused too. 1e39
    // is refused because the largest float is about 3.4e38.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
        ctx.fail("number out of range: " + j.dump());
    return static_cast<float>(d);
}

template <>
struct FieldCodec<float> {
    static void read(const nlohmann::json& j, float& out, LoadContext& ctx) { out = readFloat(j, ctx); }
};

template <>
struct FieldCodec<double> {
    static void read(const nlohmann::json& j, double& out, LoadContext& ctx) {
        if (!j.is_number()) ctx.fail("expected a number");
        out = j.get<double>();
        // A float's limit does not apply here: 1e39 is accepted.
        if (!std::isfinite(out)) ctx.fail("number out of range");
    }
};

template <>
struct FieldCodec<std::string> {
    static void read(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
        if (!j.is_string()) ctx.fail("expected a string");
        out = j.get<std::string>();
    }
};

// Writes N consecutive floats from `out`, and the array must have exactly N elements. Elements are
// stored as they are checked, so a bad third one leaves the first two already written.
template <int N>
inline void readFloats(const nlohmann::json& j, float* out, LoadContext& ctx) {
    if (!j.is_array() || j.size() != static_cast<size_t>(N))
        ctx.fail("expected an array of " + std::to_string(N) + " numbers");
    for (int i = 0; i < N; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) ctx.fail("expected numbers");
        out[i] = readFloat(j[static_cast<size_t>(i)], ctx);
    }
}

template <>
struct FieldCodec<Vec2> {
    // Passes the address of x and relies on y following it directly in memory; the Vec3 and Vec4
    // readers depend on their member order in the same way.
    static void read(const nlohmann::json& j, Vec2& out, LoadContext& ctx) {
        readFloats<2>(j, &out.x, ctx);
    }
};
template <>
struct FieldCodec<Vec3> {
    static void read(const nlohmann::json& j, Vec3& out, LoadContext& ctx) {
        readFloats<3>(j, &out.x, ctx);
    }
};
template <>
struct FieldCodec<Vec4> {
    static void read(const nlohmann::json& j, Vec4& out, LoadContext& ctx) {
        readFloats<4>(j, &out.x, ctx);
    }
};
template <>
struct FieldCodec<Color> {
    // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
    static void read(const nlohmann::json& j, Color& out, LoadContext& ctx) {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            // Seven characters are "#" and three pairs of digits, nine add a pair for alpha.
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.fail("expected #rrggbb[aa]");
            // Alpha stays 1 when the text gives three pairs.
            float c[4] = {1, 1, 1, 1};
            // Pair i starts at character 1 + 2i. With seven characters i runs from 0 to 2, with
            // nine from 0 to 3. "#ff8000" gives 1, 128/255 (about 0.502), 0 and the default alpha
            // 1.
            for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                const std::string hex = s.substr(1 + i * 2, 2);
                // Checked before stoi, which would also take a sign or leading space and would
                // stop quietly at the first bad digit: "+5" and "5g" would both read as 5.
                if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    ctx.fail("bad colour digits");
                c[i] = static_cast<float>(std::stoi(hex, nullptr, 16)) / 255.f;
            }
            out = {c[0], c[1], c[2], c[3]};
            return;
        }
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.fail("expected a colour");
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) ctx.fail("expected numbers");
            c[i] = readFloat(j[i], ctx);
        }
        out = {c[0], c[1], c[2], c[3]};
    }
};

// Object references: a path of object names ("Canvas/Panel/Play"); null for none.
template <>
struct FieldCodec<Ref<GameObject>> {
    // The object may not exist yet while the fields are being read, so the lookup waits for the
    // fix-ups. Both the field and ctx are captured by address and must stay in place until then.
    // With no resolver set, the path counts as not found.
    static void read(const nlohmann::json& j, Ref<GameObject>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string()) ctx.fail("expected an object path");
        const std::string path = j.get<std::string>();
        Ref<GameObject>* slot = &out;
        ctx.later([slot, path, &ctx] {
            GameObject* go = ctx.resolve ? ctx.resolve(path) : nullptr;
            if (!go) ctx.fail("no object at path '" + path + "'");
            *slot = go;
        });
    }
};

// Component references: the path of the object that carries it.
template <class T>
    requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    // Works like the object reference above, with one more check: the object at the path must also
    // carry a T, so a wrong component type is reported when the fix-up runs.
    static void read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return;
        }
        if (!j.is_string()) ctx.fail("expected an object path");
        const std::string path = j.get<std::string>();
        Ref<T>* slot = &out;
        ctx.later([slot, path, &ctx] {
            GameObject* go = ctx.resolve ? ctx.resolve(path) : nullptr;
            if (!go) ctx.fail("no object at path '" + path + "'");
            T* c = go->GetComponent<T>();
            if (!c) ctx.fail("object '" + path + "' has no component of the expected type");
            *slot = c;
        });
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) ctx.fail("expected an array");
        // Cleared before resizing so that elements start from their defaults and keep nothing from
        // an earlier read.
        out.clear();
        out.resize(j.size());  // sized once: fix-ups keep pointers to the elements
        for (size_t i = 0; i < j.size(); ++i) {
            JsonScope s(ctx, i);
            FieldCodec<T>::read(j[i], out[i], ctx);
        }
    }
};

// Enums are read from their names; specialise EnumNames<E> with a table.
template <class E>
struct EnumNames;

template <class E>
    requires std::is_enum_v<E>
struct FieldCodec<E> {
    static void read(const nlohmann::json& j, E& out, LoadContext& ctx) {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            // Names must match exactly, including case.
            for (auto& [name, value] : EnumNames<E>::table)
                if (s == name) {
                    out = value;
                    return;
                }
            ctx.fail("unknown value '" + s + "'");
        }
        if (j.is_number_integer()) {
            // Only the values the enum names: anything else is no value of E.
            for (auto& [name, value] : EnumNames<E>::table) {
                const auto v = static_cast<long long>(value);
                // The JSON library keeps non-negative whole numbers as unsigned. Comparing those
                // as unsigned stops a huge value from wrapping: 18446744073709551615 would turn
                // into -1 as a long long and match an enum value of -1. The v >= 0 test guards the
                // opposite conversion.
                const bool same = j.is_number_unsigned()
                                      ? v >= 0 && static_cast<unsigned long long>(v) ==
                                                      j.get<unsigned long long>()
                                      : v == j.get<long long>();
                if (same) {
                    out = value;
                    return;
                }
            }
            ctx.fail("unknown value " + j.dump());
        }
        // Reached by values that are neither text nor whole numbers, such as null or 1.0.
        ctx.fail("expected a name");
    }
};

}  // namespace engine
