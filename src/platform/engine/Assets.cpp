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
    std::string text;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        text.resize(static_cast<size_t>(size));
        in.read(text.data(), size);
        text.resize(static_cast<size_t>(in.gcount()));
    }
    try {
        return nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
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

std::shared_ptr<SceneFile> SceneFile::loadFrom(Assets&, const std::filesystem::path& file,
                                               std::string& error) {
    nlohmann::json j = readJsonFile(file, error);
    if (j.is_null()) return nullptr;
    auto s = std::make_shared<SceneFile>();
    s->file = file.string();
    s->root = std::move(j);
    return s;
}

}  // namespace engine
