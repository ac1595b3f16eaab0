#pragma once
// Gives a course the look of its theme (course/Theme.h): the theme's
// materials on the pieces that have no material of their own, the sun, fog
// and sky of the scene, and a "Scenery" child with the ground or water far
// below, the props around the course (instanced, no colliders) and crowd
// stands and an arch at the finish. A theme that cannot be read leaves the
// course as it was, with a log line.
//
// BuildCourse adds one to a course whose file names a theme and dresses it
// from the course's data at once. In a template, put one on the course's
// root ({"type": "ThemeDresser", "fields": {"theme": "forest"}}); it dresses
// when it wakes, reading the road from the meshes below it.
#include <memory>
#include <string>
#include <vector>

#include "course/Theme.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "render/Material.h"

namespace course {

struct CourseData;

class ThemeDresser : public engine::Component {
public:
    std::string theme;  // a theme's name: "canyon" reads themes/canyon.json
    std::string error;  // why the theme was not applied, if it was not
    std::shared_ptr<const Theme> loaded;
    engine::Ref<engine::GameObject> scenery;

    void Awake() override;
    void OnDestroy() override;
    // Loads the theme and dresses the object; from the course's pieces when
    // `data` is given. False (and `error`) when the theme cannot be read.
    bool dress(const CourseData* data);
    bool dressed() const { return dressed_; }
    // The sky variants a ride may pick from (empty without a theme).
    const std::vector<render::Material>& skies() const;
    size_t propCount() const { return props_; }

private:
    bool dressed_ = false;
    size_t props_ = 0;
    // The scene's settings before the theme, put back when the course goes.
    bool savedSettings_ = false;
    engine::Color fogColor_, ambientSky_, ambientGround_;
    float fogDistance_ = 0.f;
};

}  // namespace course
