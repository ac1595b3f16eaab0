/*
 * Registers the course's component types with the engine, each with a list of fields under string
 * names.
 */
#include "course/CourseTypes.h"

#include "course/CourseBuilder.h"
#include "course/ThemeDresser.h"
#include "engine/Registry.h"

namespace course {

// The strings are separate from the C++ names: renaming a member leaves the registered name as it
// is, and a new member stays unregistered until it is added here.
void registerCourseTypes(engine::Registry& reg) {
    reg.add<CoursePiece>("CoursePiece").field("kind", &CoursePiece::kind).field("index", &CoursePiece::index);
    reg.add<CourseCheckpoint>("CourseCheckpoint")
        .field("order", &CourseCheckpoint::order)
        .field("save", &CourseCheckpoint::save)
        .field("popup", &CourseCheckpoint::popup)
        .field("arrow", &CourseCheckpoint::arrow)
        .field("block", &CourseCheckpoint::block)
        .field("way", &CourseCheckpoint::way);
    reg.add<Course>("Course").field("file", &Course::file);
    reg.add<ThemeDresser>("ThemeDresser").field("theme", &ThemeDresser::theme);
    reg.add<CourseLoader>("CourseLoader").field("course", &CourseLoader::course);
}

}  // namespace course
