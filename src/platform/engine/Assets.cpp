#include "engine/Assets.h"

#include <fstream>
#include <sstream>

namespace engine {

std::filesystem::path Assets::resolve(std::string_view relPath) const {
    const std::filesystem::path rel(relPath);
    if (rel.empty() || rel.is_absolute()) return {};
    for (auto& part : rel)
        if (part == "..") return {};
    std::error_code ec;
    if (!std::filesystem::exists(root_ / rel, ec))
        for (auto& r : extraRoots_)
            if (std::filesystem::exists(r / rel, ec)) return r / rel;
    return root_ / rel;
}

nlohmann::json readJsonFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open the file";
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return nlohmann::json::parse(ss.str(), nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        error = file.string() + ": not valid JSON: " + e.what();
        return {};
    }
}

std::shared_ptr<Template> Template::loadFrom(Assets&, const std::filesystem::path& file,
                                             std::string& error) {
    nlohmann::json j = readJsonFile(file, error);
    if (j.is_null()) return nullptr;
    if (!j.is_object()) {
        error = file.string() + ": a template is one object entry";
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->file = file.string();
    t->root = std::move(j);
    return t;
}

}  // namespace engine
