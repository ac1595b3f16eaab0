#pragma once
// How many bikes and courses the ride offers: the lengths of the spawner's
// lists in the "GamePlay" scene file, read without starting a World, so the
// command line can check a course or bike number before anything is written.
#include <filesystem>
#include <optional>

struct RideLists {
    int bikes = 0;
    int courses = 0;
};

// Nothing when the scene file cannot be read or holds no spawner.
std::optional<RideLists> readRideLists(const std::filesystem::path& assetsDir);
