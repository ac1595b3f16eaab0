/*
 * Types into an input field and checks what it keeps, what it displays and who holds the keyboard.
 * Text reaches a field either directly through type() or through static calls that go to the one
 * focused field, so focus is state shared by all fields. The stored text and the displayed text
 * differ during an edit, when the display also carries a caret.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "testing/Harness.h"
#include "ui/InputField.h"
#include "ui/Text.h"

using engine::testing::Harness;

namespace {

// The harness must stay the first member, because the initialisers of shown and hint create their
// objects in its world.
struct Field {
    Harness h;
    ui::Text* shown = h.world().CreateGameObject("Shown")->AddComponent<ui::Text>();
    engine::GameObject* hint = h.world().CreateGameObject("Hint");
    ui::InputField* f = nullptr;
    Field() {
        f = h.world().CreateGameObject("Field")->AddComponent<ui::InputField>();
        f->textComponent = shown;
        f->placeholder = hint;
        h.frames(1);
    }
};

TEST(InputField, TypingFollowsTheLimitAndTheDigitsRule) {
    struct Case {
        int limit;
        bool digits;
        std::string typed;
        std::string kept;
    };
    // A limit of 0 means no limit. Digits are filtered before the limit counts: "2a7b9c1" with
    // limit 3 keeps 279, whereas cutting first would leave 27.
    const Case cases[] = {
        {0, false, "Rhea", "Rhea"},
        {4, false, "Rhiannon", "Rhia"},
        {3, false, "Zoë!", "Zoë"},  // the limit counts characters, not bytes
        {0, false, "a\tb\nc\x7f", "abc"},
        {0, false, std::string("x\xff\xc3y"), "xy"},  // broken UTF-8 is dropped
        {3, true, "2a7b9c1", "279"},
        {0, false, "日本", "日本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Field t;
        t.f->characterLimit = c.limit;
        t.f->digitsOnly = c.digits;
        t.f->type(c.typed);
        EXPECT_EQ(t.f->text, c.kept);
    }
    Field t;
    t.f->type("Zoë");
    t.f->backspace();
    EXPECT_EQ(t.f->text, "Zo");  // a whole character goes
}

TEST(InputField, FocusShowsACaretAndEndingTheEditReportsTheText) {
    Field t;
    EXPECT_TRUE(t.hint->activeSelf());
    ui::InputField::typeInFocused("lost");  // nobody has the keyboard
    EXPECT_EQ(t.f->text, "");
    t.f->focus();
    EXPECT_EQ(ui::InputField::focused(), t.f);
    EXPECT_FALSE(t.hint->activeSelf());
    ui::InputField::typeInFocused("Kai");
    // The bar is the caret and belongs to the display only; it disappears again when the edit
    // ends.
    EXPECT_EQ(t.shown->text, "Kai|");
    ui::InputField::returnInFocused();
    EXPECT_EQ(ui::InputField::focused(), nullptr);
    EXPECT_EQ(t.shown->text, "Kai");

    // Switching the field off while it has the keyboard ends the edit too.
    t.f->focus();
    t.f->gameObject().SetActive(false);
    EXPECT_EQ(ui::InputField::focused(), nullptr);
    // A switched-off field cannot take the keyboard.
    t.f->focus();
    EXPECT_EQ(ui::InputField::focused(), nullptr);
}

}  // namespace
