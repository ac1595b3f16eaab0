/*
 * Edits UTF-8 text by whole characters and tracks which single field has the keyboard in the
 * shared focused_. Input for the keyboard's owner comes in through the static methods, which pass
 * it to type(), backspace() or endEdit(). Each change ends in refresh(), which rewrites the label
 * and the placeholder.
 */
#include "ui/InputField.h"

#include "engine/GameObject.h"

namespace ui {

namespace {

// Length of the UTF-8 sequence that starts with byte c; 0 for a stray
// continuation byte or a byte no sequence starts with.
size_t sequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and bytes above F4 would lead past U+10FFFF, so
    // both give 0.
    if ((c & 0xE0) == 0xC0) return c >= 0xC2 ? 2 : 0;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return c <= 0xF4 ? 4 : 0;
    return 0;
}

size_t codePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void InputField::OnDisable() { endEdit(); }

void InputField::OnDestroy() {
    // Drops the keyboard without calling onEndEdit.
    if (isFocused()) focused_.reset();
}

void InputField::focus() {
    if (!usable() || isFocused()) return;
    // The other field finishes first, so its onEndEdit runs before this one takes the keyboard.
    if (InputField* other = focused_.get()) other->endEdit();
    focused_ = this;
    refresh();
}

void InputField::endEdit() {
    if (!isFocused()) return;
    // Focus is given up before the bindings run, so a binding that calls endEdit() again returns
    // at once.
    focused_.reset();
    refresh();
    // Each binding is copied, so putting the text into arg leaves the stored binding as it was.
    for (engine::Binding b : onEndEdit) {
        b.arg = text;
        b.invoke();
    }
}

void InputField::type(std::string_view utf8) {
    size_t count = codePoints(text);
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t len = sequenceLength(c);
        if (len == 0 || i + len > utf8.size()) {
            ++i;  // not UTF-8: skipped
            continue;
        }
        bool whole = true;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) whole = false;
        if (!whole) {
            // Steps over one byte only, because the next may start a good character: in C3 41 the
            // C3 is dropped and the A is kept.
            ++i;
            continue;
        }
        const bool control = len == 1 && (c < 0x20 || c == 0x7F);
        const bool allowed = !control && (!digitsOnly || (len == 1 && c >= '0' && c <= '9'));
        if (allowed && (characterLimit <= 0 || count < static_cast<size_t>(characterLimit))) {
            text.append(utf8.substr(i, len));
            ++count;
        }
        i += len;
    }
    refresh();
}

void InputField::backspace() {
    if (text.empty()) return;
    // Walks back over continuation bytes to the lead byte, so a two-byte character such as C3 A9
    // goes as one.
    size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.erase(end);
    refresh();
}

void InputField::setText(std::string_view s) {
    text.clear();
    const bool digits = digitsOnly;
    digitsOnly = false;  // a stored value is shown as it is
    // Going through type() keeps the character limit and the control character filter in force.
    type(s);
    digitsOnly = digits;
}

void InputField::typeInFocused(std::string_view utf8) {
    if (InputField* f = focused_.get(); f && f->usable()) f->type(utf8);
}

void InputField::backspaceInFocused() {
    if (InputField* f = focused_.get(); f && f->usable()) f->backspace();
}

void InputField::returnInFocused() {
    if (InputField* f = focused_.get()) f->endEdit();
}

void InputField::refresh() {
    const bool focusedNow = isFocused();
    if (Text* t = textComponent.get()) t->text = focusedNow ? text + "|" : text;
    if (engine::GameObject* p = placeholder.get()) p->SetActive(text.empty() && !focusedNow);
}

}  // namespace ui
