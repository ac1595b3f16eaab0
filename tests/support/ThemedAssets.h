#pragma once
// A copy of the game's assets folder in which chosen course files name the
// given theme ("" drops the theme), so a test rides a themed or plain course
// whatever the shipped files say. Removed with the object.
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace testsupport {

class ThemedAssets {
public:
    // themes: course file (e.g. "courses/course1.json") -> theme name.
    ThemedAssets(const std::string& tag, const std::map<std::string, std::string>& themes,
                 const std::function<void(nlohmann::json&)>& alsoChange = {}) {
        dir_ = std::filesystem::temp_directory_path() / ("sb-assets-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::copy(STUNTBIKE_ASSETS_DIR, dir_, std::filesystem::copy_options::recursive);
        for (const auto& [file, theme] : themes) {
            const auto path = dir_ / file;
            nlohmann::json j = nlohmann::json::parse(std::ifstream(path));
            if (theme.empty())
                j.erase("theme");
            else
                j["theme"] = theme;
            if (alsoChange) alsoChange(j);
            std::ofstream(path) << j.dump(1);
        }
    }
    ~ThemedAssets() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ThemedAssets(const ThemedAssets&) = delete;
    ThemedAssets& operator=(const ThemedAssets&) = delete;
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace testsupport
