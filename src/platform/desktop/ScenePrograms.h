#pragma once
// The scene's programs, for meshes drawn once and for the copies' batches
// alike, in eight variants: variant v is of kind v / 2 (0 lit, 1 lit with
// shadows, 2 unlit, 3 lit with filtered shadows), textured when v is odd.
// The variants are compiled apart because llvmpipe runs both sides of a
// branch. Every level draws lit and unlit pieces; the shadowed variants are
// built only for a level with shadows, and all of them again when the
// vignette changes.
#include <array>
#include <cstddef>

#include "desktop/GlUtil.h"

namespace desktop {

class ScenePrograms {
public:
    // `vignette`: whether the programs start with the vignette (the quality
    // level expected first).
    explicit ScenePrograms(bool vignette);
    ~ScenePrograms();
    ScenePrograms(const ScenePrograms&) = delete;
    ScenePrograms& operator=(const ScenePrograms&) = delete;

    // Builds the variants a level draws with, lit and unlit, and those of its
    // shadows (`shadowKind` 1 single look-up, 3 filtered, 0 none), and lets
    // the others go.
    void use(bool vignette, int shadowKind);

    const Program& operator[](size_t variant) const { return programs_[variant]; }
    const std::array<Program, 8>& all() const { return programs_; }
    // Whether the programs hold the vignette.
    bool vignette() const { return vignetteBuilt_; }
    // Whether the variants every level draws with were built.
    bool ok() const { return programs_[0].id && programs_[1].id && programs_[4].id && programs_[5].id; }
    // Programs the driver holds (for tests).
    int held() const {
        int n = 0;
        for (const Program& p : programs_) n += p.id ? 1 : 0;
        return n;
    }

private:
    std::array<Program, 8> programs_;
    bool vignetteBuilt_ = true;
    int shadowKindBuilt_ = -1;  // the shadowed kind built (-1: none yet)
};

}  // namespace desktop
