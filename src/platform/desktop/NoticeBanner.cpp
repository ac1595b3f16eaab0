// The banner of UiRenderer: one notice across the top of the window, over
// the UI, for messages the player must not miss (progress not being saved).
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "desktop/UiRenderer.h"

namespace desktop {

void UiRenderer::banner(const std::string& message, float opacity) {
    if (!program_.id || message.empty() || opacity <= 0.f) return;
    const float w = std::max(layoutWidth_, 1.f), h = std::max(layoutHeight_, 1.f);
    // Sized like the rest of the UI (laid out for 1280 x 720).
    const float scale = std::clamp(std::min(w / 1280.f, h / 720.f), 0.5f, 4.f);
    const float margin = 12.f * scale, height = 130.f * scale;
    const Rect box{w * 0.1f, h - margin - height, w * 0.8f, height};
    const Rect inner{box.x + 24.f * scale, box.y + 10.f * scale, box.w - 48.f * scale, box.h - 20.f * scale};

    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_.id);
    program_.set("uProj", glm::ortho(0.f, w, 0.f, h));
    program_.seti("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    sprite("shape:rounded", box, engine::Vec4(0.62f, 0.09f, 0.07f, 0.94f * opacity), scale);
    text(message, {1.f, 1.f, 1.f, 1.f}, 26, false, "center", inner, scale, opacity);
    flush();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace desktop
