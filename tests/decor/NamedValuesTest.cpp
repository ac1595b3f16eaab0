// The named-value records a settings list in a scene may hold, read as a
// scene file's field would be.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "decor/BoleanValues.h"
#include "decor/FloatValues.h"
#include "decor/StringValues.h"
#include "engine/LoadContext.h"
#include "support/GameOptions.h"

namespace {

template <class R>
bool read(engine::World& w, const char* text, R& out, std::string& error) {
    engine::LoadContext ctx(w, "scenes/test.json");
    try {
        engine::FieldCodec<R>::read(nlohmann::json::parse(text), out, ctx);
        return true;
    } catch (const engine::LoadError& e) {
        error = e.what();
        return false;
    }
}

TEST(NamedValues, RecordsReadTheirNameValueAndDefault) {
    engine::testing::Harness h(testsupport::gameOptions());
    std::string err;
    BoleanValues b;
    ASSERT_TRUE(read(h.world(), R"({"Name": "vibrate", "value": true, "defaultValue": false})", b, err)) << err;
    EXPECT_EQ(b.Name, "vibrate");
    EXPECT_TRUE(b.value);
    EXPECT_FALSE(b.defaultValue);
    FloatValues f;
    ASSERT_TRUE(read(h.world(), R"({"Name": "tilt", "value": 0.5})", f, err)) << err;
    EXPECT_FLOAT_EQ(f.value, 0.5f);
    EXPECT_FLOAT_EQ(f.defaultValue, 0.f);  // left out: its default
    StringValues s;
    ASSERT_TRUE(read(h.world(), R"({"Name": "greeting", "value": "hi", "defaultValue": "hello"})", s, err)) << err;
    EXPECT_EQ(s.defaultValue, "hello");
    // Wrong types and unknown keys are load errors naming the key.
    EXPECT_FALSE(read(h.world(), R"({"Name": "vibrate", "value": 1})", b, err));
    EXPECT_NE(err.find("value"), std::string::npos) << err;
    EXPECT_FALSE(read(h.world(), R"({"Name": "tilt", "val": 0.5})", f, err));
    EXPECT_NE(err.find("unknown key 'val'"), std::string::npos) << err;
    EXPECT_FALSE(read(h.world(), R"(["tilt"])", s, err));
}

}  // namespace
