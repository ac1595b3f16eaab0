/*
 * Declares the registration of the course types; Registry is only forward declared.
 */
#pragma once
namespace engine {
class Registry;
}
namespace course {
void registerCourseTypes(engine::Registry& reg);
}
