#include <gtest/gtest.h>

#include "support/Mutator.h"

namespace {

const std::string kSample = R"({"name": "A", "pieces": [{"type": "spawn", "size": [1, 2.5, -3]}], "on": true})";

// A fault found by a fuzz run is only useful if its seed brings it back.
TEST(Mutator, TheSameSeedGivesTheSameInputs) {
    testsupport::Mutator a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        const std::string x = a.mutate(kSample, {kSample});
        EXPECT_EQ(x, b.mutate(kSample, {kSample}));
        differs |= x != c.mutate(kSample, {kSample});
    }
    EXPECT_TRUE(differs);
}

// Every kind of edit changes a JSON text at least now and then (none is dead).
TEST(Mutator, EveryKindOfEditChangesTheText) {
    testsupport::Mutator m(1);
    for (int kind = 0; kind < testsupport::Mutator::kinds(); ++kind) {
        int changed = 0;
        for (int i = 0; i < 50; ++i) {
            std::string t = kSample;
            m.edit(t, kind, {"[1, 2, 3]"});
            changed += t != kSample;
        }
        EXPECT_GT(changed, 10) << "edit kind " << kind;
    }
}

}  // namespace
