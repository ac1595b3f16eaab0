#pragma once
// The asset readers as fuzz targets: the game's data files as seeds, and one
// call that feeds a text to the reader of its kind.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/Harness.h"

namespace fuzzsupport {

enum class Kind { Scene, BuildList, Template, Course };

struct Seed {
    Kind kind;
    std::string name;  // path under the assets folder
    std::string text;
};

// Every scene, template and course file under `assetsDir`, and the build list.
std::vector<Seed> seedFiles(const std::filesystem::path& assetsDir);

// Feeds one input to the reader of its kind, in `h`, whose assets folder is
// `dir` (a copy of the game's, so that the files an input names are there).
// Objects that get built are dropped again before they wake: this is about
// the readers, not the game's components. Returns "" when it loaded, else the
// error ("(no reason)" when a reader failed without one). `n` names the input
// file; each input needs its own. Exceptions other than LoadError pass through.
std::string feed(engine::testing::Harness& h, const std::filesystem::path& dir, Kind kind,
                 const std::string& text, uint64_t n);

}  // namespace fuzzsupport
