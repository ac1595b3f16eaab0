#include "engine/Assets.h"

#include <fstream>
#include <simdjson.h>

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

namespace {

// simdjson reads the text several times faster than nlohmann's own parser;
// the game's code works with nlohmann values, so the document is copied over.
nlohmann::json toJson(simdjson::dom::element e) {
    using T = simdjson::dom::element_type;
    switch (e.type()) {
        case T::ARRAY: {
            simdjson::dom::array arr = e.get_array().value_unsafe();
            nlohmann::json a = nlohmann::json::array();
            a.get_ref<nlohmann::json::array_t&>().reserve(arr.size());
            for (simdjson::dom::element c : arr) a.push_back(toJson(c));
            return a;
        }
        case T::OBJECT: {
            simdjson::dom::object obj = e.get_object().value_unsafe();
            nlohmann::json o = nlohmann::json::object();
            for (simdjson::dom::key_value_pair f : obj) o[std::string(f.key)] = toJson(f.value);
            return o;
        }
        case T::INT64:
            return e.get_int64().value_unsafe();
        case T::UINT64:
            return e.get_uint64().value_unsafe();
        case T::DOUBLE:
            return e.get_double().value_unsafe();
        case T::STRING:
            return std::string(e.get_string().value_unsafe());
        case T::BOOL:
            return e.get_bool().value_unsafe();
        case T::NULL_VALUE:
            return nullptr;
    }
    return nullptr;
}

}  // namespace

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
    {
        simdjson::dom::parser parser;
        simdjson::dom::element doc;
        if (parser.parse(simdjson::padded_string(text)).get(doc) == simdjson::SUCCESS)
            return toJson(doc);
    }
    // Not plain JSON: comments are allowed, and nlohmann gives the better
    // message (line and column) when the text really is broken.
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
