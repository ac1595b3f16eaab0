/*
 * Copies the text in one pass, leaving out colour, size, bold and italic tags and keeping other
 * bracketed text.
 */
#include "ui/Text.h"

namespace ui {

std::string Text::plainText() const {
    if (!richText) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            // Without a closing bracket the tag is empty and matches nothing, so the opening
            // bracket is kept.
            const std::string_view tag =
                close == std::string::npos ? std::string_view{}
                                           : std::string_view(text).substr(i + 1, close - i - 1);
            const bool known = tag.starts_with("color=") || tag == "/color" || tag == "b" ||
                               tag == "/b" || tag == "i" || tag == "/i" ||
                               tag.starts_with("size=") || tag == "/size";
            if (known) {
                // Stops on the closing bracket; the loop's increment then steps past it.
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace ui
