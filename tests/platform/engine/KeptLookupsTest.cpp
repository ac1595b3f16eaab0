// What the engine keeps between calls instead of working it out again: a
// transform's world-space values, a binding's component, and which classes
// GetComponent<T> matches. Each must read as a fresh lookup would, however
// the scene changed in between.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "support/Probe.h"
#include "testing/Harness.h"
#include "ui/Button.h"

using engine::GameObject;
using engine::Quat;
using engine::Transform;
using engine::Vec3;
using engine::testing::Harness;
using testsupport::Probe;

namespace {

// The world values worked out from the local ones, parent first, the way
// the transform works them out.
glm::mat4 freshMatrix(const Transform& t) {
    const glm::mat4 m = glm::translate(glm::mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                        glm::scale(glm::mat4(1.f), t.localScale());
    return t.parent() ? freshMatrix(*t.parent()) * m : m;
}
Quat freshRotation(const Transform& t) {
    return t.parent() ? freshRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
Vec3 freshScale(const Transform& t) { return t.parent() ? freshScale(*t.parent()) * t.localScale() : t.localScale(); }

TEST(KeptTransforms, ReadTheSameAsFreshOnesAfterEveryKindOfChange) {
    Harness h;
    engine::World& w = h.world();
    GameObject* root = w.CreateGameObject("Root");
    GameObject* mid = w.CreateGameObject("Mid", &root->transform());
    GameObject* leaf = w.CreateGameObject("Leaf", &mid->transform());
    GameObject* other = w.CreateGameObject("Other");
    Transform &r = root->transform(), &m = mid->transform(), &l = leaf->transform(), &o = other->transform();
    r.setLocalPosition({1, 2, 3});
    r.setLocalEulerAngles({0, 30, 0});
    m.setLocalPosition({0, 1, 4});
    m.setLocalScale({2, 1, 0.5f});
    l.setLocalPosition({1, 0, 0});
    l.setLocalEulerAngles({10, 0, 20});
    o.setLocalPosition({-5, 0, 0});

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"root moves", [&] { r.setLocalPosition({4, 0, -1}); }},
        {"root turns", [&] { r.setLocalRotation(engine::quatFromEuler({0, -70, 5})); }},
        {"root grows", [&] { r.setLocalScale({1.5f, 1.5f, 1.5f}); }},
        {"mid placed in the world", [&] { m.setPosition({3, 3, 3}); }},
        {"mid turned in the world", [&] { m.setRotation(engine::quatFromEuler({0, 45, 0})); }},
        {"mid rotates", [&] { m.Rotate({0, 15, 0}); }},
        {"mid rotates in world space", [&] { m.Rotate({5, 0, 0}, true); }},
        {"leaf translates", [&] { l.Translate({0, 0, 2}); }},
        {"leaf looks at", [&] { l.LookAt({10, 0, 10}); }},
        {"leaf euler angles", [&] { l.setEulerAngles({0, 90, 0}); }},
        {"mid to another parent, world pose stays", [&] { m.SetParent(&o); }},
        {"the new parent moves", [&] { o.setLocalPosition({0, 7, 0}); }},
        {"leaf to the root, local pose stays", [&] { l.SetParent(&r, false); }},
        {"leaf loose", [&] { l.SetParent(nullptr); }},
        {"the old parent moves; the loose leaf does not", [&] { r.setLocalPosition({0, 0, 0}); }},
        {"a cycle is refused", [&] { o.SetParent(&m); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        // Twice: the first read keeps the values, the second reads what was kept.
        for (int pass = 0; pass < 2; ++pass)
            for (const Transform* t : {&r, &m, &l, &o}) {
                SCOPED_TRACE(t->gameObject().name);
                EXPECT_EQ(t->localToWorldMatrix(), freshMatrix(*t));
                EXPECT_EQ(t->rotation(), freshRotation(*t));
                EXPECT_EQ(t->lossyScale(), freshScale(*t));
                const Vec3 p = t->parent() ? Vec3(freshMatrix(*t->parent()) * engine::Vec4(t->localPosition(), 1.f))
                                           : t->localPosition();
                EXPECT_EQ(t->position(), p);
                const Vec3 q(2, -1, 3);
                EXPECT_EQ(t->InverseTransformPoint(q), Vec3(glm::inverse(freshMatrix(*t)) * engine::Vec4(q, 1.f)));
            }
    }
    EXPECT_EQ(m.parent(), &o);
    EXPECT_EQ(o.parent(), nullptr);
}

// "Probe.Hit" with no target on a button without a Probe: the first Probe
// of the scene that is on an active object.
constexpr const char* kScene = R"({"objects": [
    {"name": "First", "components": [{"type": "Probe"}]},
    {"name": "Second", "components": [{"type": "Probe"}]},
    {"name": "Aimed", "components": [{"type": "Probe"}]},
    {"name": "Button", "components": [{"type": "Button", "fields": {"onClick": ["Probe.Hit"]}}]},
    {"name": "AimedButton", "components": [{"type": "Button", "fields": {
        "onClick": [{"target": "Aimed", "call": "Probe.Hit"}]}}]}
]})";

TEST(KeptBindings, FollowTheSceneAsItChanges) {
    Harness h(testsupport::testOptions());
    engine::World& w = h.world();
    w.beginConstruction();
    engine::SceneLoader::buildScene(w, nlohmann::json::parse(kScene), "kept.json");
    w.endConstruction();
    h.frames(1);
    auto hits = [&](const char* name) { return w.FindByPath(name)->GetComponent<Probe>()->hits; };
    auto click = [&] { w.FindByPath("Button")->GetComponent<ui::Button>()->click(); };

    click();
    click();
    EXPECT_EQ(hits("First"), 2);
    // Hidden, the first no longer counts; shown again, it does.
    w.FindByPath("First")->SetActive(false);
    click();
    EXPECT_EQ(hits("Second"), 1);
    w.FindByPath("First")->SetActive(true);
    click();
    EXPECT_EQ(hits("First"), 3);
    // Its Probe taken off: the next one; a Probe put back on it: the first again.
    w.DestroyImmediate(w.FindByPath("First")->GetComponent<Probe>());
    click();
    EXPECT_EQ(hits("Second"), 2);
    w.FindByPath("First")->AddComponent<Probe>();
    click();
    EXPECT_EQ(hits("First"), 1);
    // The whole object gone: the next one again.
    w.DestroyImmediate(w.FindByPath("First"));
    click();
    EXPECT_EQ(hits("Second"), 3);

    // An explicit target: reached while it lives, a logged no-op once it is gone.
    GameObject* aimedButton = w.FindByPath("AimedButton");
    aimedButton->GetComponent<ui::Button>()->click();
    EXPECT_EQ(hits("Aimed"), 1);
    w.DestroyImmediate(w.FindByPath("Aimed"));
    aimedButton->GetComponent<ui::Button>()->click();
    EXPECT_EQ(hits("Second"), 3);
}

struct Shape : engine::Component {
    virtual int sides() const { return 0; }
};
struct Square : Shape {
    int sides() const override { return 4; }
};
// Another base first, so the Named part does not start where the component does.
struct Tag {
    virtual ~Tag() = default;
    int tagged = 7;
};
struct Named {
    virtual ~Named() = default;
    virtual std::string label() const = 0;
};
struct Sign : engine::Component, Tag, Named {
    std::string label() const override { return "stop"; }
};

TEST(KeptComponentClasses, MatchBaseClassesAndInterfacesAsACastWould) {
    Harness h;
    engine::World& w = h.world();
    GameObject* a = w.CreateGameObject("A");
    a->AddComponent<Probe>();
    a->AddComponent<Square>();
    a->AddComponent<Sign>();
    GameObject* b = w.CreateGameObject("B");
    b->AddComponent<Shape>();
    for (int pass = 0; pass < 2; ++pass) {  // the second from what the first learnt
        SCOPED_TRACE(pass);
        ASSERT_NE(a->GetComponent<Shape>(), nullptr);
        EXPECT_EQ(a->GetComponent<Shape>()->sides(), 4);
        EXPECT_EQ(a->GetComponent<Square>(), a->GetComponent<Shape>());
        EXPECT_EQ(b->GetComponent<Square>(), nullptr);
        EXPECT_EQ(b->GetComponent<Shape>()->sides(), 0);
        ASSERT_NE(a->GetComponent<Named>(), nullptr);
        EXPECT_EQ(a->GetComponent<Named>()->label(), "stop");
        EXPECT_EQ(a->GetComponent<Tag>()->tagged, 7);
        EXPECT_EQ(b->GetComponent<Named>(), nullptr);
        EXPECT_EQ(a->GetComponents<engine::Component>().size(), 3u);
        EXPECT_EQ(w.FindObjectsOfType<Shape>().size(), 2u);
        EXPECT_EQ(w.FindObjectsOfType<Square>().size(), 1u);
    }
}

}  // namespace
