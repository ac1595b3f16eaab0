/*
 * Turns label text into styled runs in one pass from left to right. parseRichText() keeps the open
 * colours and sizes on stacks and counts the open bold and italic tags; a recognised tag only
 * changes that state. Other characters are decoded by nextCodepoint() and added to the run that
 * current() finds or opens for the state at that moment.
 */
#include "ui/RichText.h"

#include <charconv>
#include <string>

namespace ui {

namespace {

// Decodes one character at i and moves i past it; i must be inside s. For C3 A9 the lead byte
// gives 3 and the next adds 0x29, so the result is 0xE9.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    uint32_t cp = c;
    if (c >= 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else if (c >= 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0x80) {
        ++i;
        return 0xFFFD;  // a stray continuation byte
    }
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
        // A broken sequence gives one replacement character and leaves i at the byte that broke
        // it, which is then decoded on its own.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    return cp;
}

}  // namespace

// out is written only on success.
bool parseColor(std::string_view s, engine::Color& out) {
    struct Named {
        const char* name;
        engine::Color c;
    };
    static const Named names[] = {
        {"white", {1, 1, 1, 1}},   {"black", {0, 0, 0, 1}},       {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}}, {"lime", {0, 1, 0, 1}},       {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}}, {"magenta", {1, 0, 1, 1}},
    };
    for (auto& n : names)
        if (s == n.name) {
            out = n.c;
            return true;
        }
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // Seven characters fill three channels and leave alpha at 1; nine fill all four. "#ff8000"
    // gives 1, about 0.5, and 0.
    for (size_t k = 0; k * 2 + 1 < s.size(); ++k) {
        int v = 0;
        const char* b = s.data() + 1 + k * 2;
        auto [p, ec] = std::from_chars(b, b + 2, v, 16);
        // The end pointer check refuses a pair such as "1g", where from_chars stops after one
        // digit without an error.
        if (ec != std::errc() || p != b + 2) return false;
        c[k] = static_cast<float>(v) / 255.f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

std::vector<TextRun> parseRichText(std::string_view text, const engine::Color& color, int fontSize,
                                   bool richText) {
    std::vector<TextRun> runs;
    // The label's own colour and size stay at the bottom of the stacks. Closing tags pop only
    // above them, so back() is always valid.
    std::vector<engine::Color> colors{color};
    std::vector<int> sizes{fontSize};
    // Counts rather than flags let equal tags nest: after two opening b tags and one closing tag,
    // the text is still bold.
    int bold = 0, italic = 0;
    auto current = [&]() -> TextRun& {
        // A run is opened only when a character needs it, so a tag pair with nothing inside
        // neither splits the text nor leaves an empty run.
        if (runs.empty() || !(runs.back().color == colors.back()) || runs.back().size != sizes.back() ||
            runs.back().bold != (bold > 0) || runs.back().italic != (italic > 0)) {
            TextRun r;
            r.color = colors.back();
            r.size = sizes.back();
            r.bold = bold > 0;
            r.italic = italic > 0;
            runs.push_back(std::move(r));
        }
        return runs.back();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool handled = true;
                engine::Color c;
                if (tag.starts_with("color=") && parseColor(tag.substr(6), c))
                    colors.push_back(c);
                else if (tag == "/color" && colors.size() > 1)
                    colors.pop_back();
                else if (tag.starts_with("size=")) {
                    int v = 0;
                    auto sv = tag.substr(5);
                    auto [p, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), v);
                    // The whole value must be a positive number, so "30px" is refused and the tag
                    // is shown as text.
                    if (ec == std::errc() && p == sv.data() + sv.size() && v > 0)
                        sizes.push_back(v);
                    else
                        handled = false;
                } else if (tag == "/size" && sizes.size() > 1)
                    sizes.pop_back();
                else if (tag == "b")
                    ++bold;
                else if (tag == "/b" && bold > 0)
                    --bold;
                else if (tag == "i")
                    ++italic;
                else if (tag == "/i" && italic > 0)
                    --italic;
                else
                    handled = false;
                // An unhandled tag falls through with i still at its opening bracket, so it is
                // shown character by character.
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        const uint32_t cp = nextCodepoint(text, i);
        current().codepoints.push_back(cp);
    }
    return runs;
}

}  // namespace ui
