#pragma once
// Loaded data files under assets/, cached by their path relative to the
// assets folder. An asset type T provides
//   static std::shared_ptr<T> loadFrom(Assets&, const std::filesystem::path&, std::string& error);
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/FieldCodec.h"

namespace engine {

// Asset files larger than this are refused (no data file of the game comes near it).
inline constexpr std::uintmax_t kMaxAssetFileBytes = 64u << 20;
// JSON documents nested deeper than this are refused before anything walks them.
inline constexpr int kMaxJsonDepth = 256;

// A picture made at run time (a decoded profile picture, a flag), drawn by
// its name like a picture file. Rows run from the top, four bytes a pixel.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool smooth = true;  // false: scaled up with hard pixel edges (small flags)
};

class Assets {
public:
    explicit Assets(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    // More folders searched after the root, in order (files made at build
    // time, such as the generated sounds, live in the build folder).
    void addSearchRoot(std::filesystem::path dir) { extraRoots_.push_back(std::move(dir)); }
    // The file for a relative asset path: the first folder that has it, else
    // the path under the root; empty when it would leave the assets folders.
    std::filesystem::path resolve(std::string_view relPath) const;

    template <class T>
    std::shared_ptr<const T> load(std::string_view relPath, std::string& error) {
        const auto key = std::make_pair(std::type_index(typeid(T)), std::string(relPath));
        if (auto it = cache_.find(key); it != cache_.end())
            return std::static_pointer_cast<const T>(it->second);
        const auto file = resolve(relPath);
        if (file.empty()) {
            error = "asset path '" + std::string(relPath) + "' is outside the assets folder";
            return nullptr;
        }
        if (!checkFile(file, error)) return nullptr;
        std::shared_ptr<T> a = T::loadFrom(*this, file, error);
        if (a) cache_[key] = a;
        else if (error.empty()) error = file.string() + ": could not be read";
        return a;
    }
    void clear() { cache_.clear(); }

    // Pictures made at run time, by a name that begins with "mem:" (so it
    // never names a file). Putting a new picture under a name replaces the
    // old one; whoever draws it notices the change. A null image removes it.
    static bool isMemoryImage(std::string_view name) { return name.rfind("mem:", 0) == 0; }
    void putImage(const std::string& name, std::shared_ptr<const PixelImage> image);
    std::shared_ptr<const PixelImage> image(std::string_view name) const;

    // True when `file` is a regular file (after symlinks) no larger than
    // kMaxAssetFileBytes; else false and an error naming it. Nothing is opened,
    // so a FIFO or a device cannot block the game.
    static bool checkFile(const std::filesystem::path& file, std::string& error);
    // Reads a whole asset file into `bytes`, with the checks above; a file that
    // turns into something else between the check and the read is refused too.
    static bool readFile(const std::filesystem::path& file, std::string& bytes, std::string& error);

private:
    std::filesystem::path root_;
    std::vector<std::filesystem::path> extraRoots_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache_;
    std::map<std::string, std::shared_ptr<const PixelImage>, std::less<>> images_;
};

// Reads a whole JSON file (comments allowed); null and an error naming the file
// and the JSON path on failure. A file that holds only `null` reads as null with
// no error: callers tell the two apart by the error.
nlohmann::json readJsonFile(const std::filesystem::path& file, std::string& error);

// True when `j` nests no deeper than `maxDepth` arrays and objects (a plain
// value is depth 0). Walks without recursion, so any value may be checked
// before something recursive (a copy, a comparison) touches it.
bool jsonDepthWithin(const nlohmann::json& j, int maxDepth);

// A prefab-like tree of objects, instantiated at run time (bikes, courses, effects).
struct Template {
    std::string file;
    nlohmann::json root;  // one object entry, as in a scene's "objects" array
    static std::shared_ptr<Template> loadFrom(Assets&, const std::filesystem::path& file,
                                              std::string& error);
};

// A parsed scene file, kept so that reloading a scene (a restart) does not
// read and parse it again.
struct SceneFile {
    std::string file;
    nlohmann::json root;
    static std::shared_ptr<SceneFile> loadFrom(Assets&, const std::filesystem::path& file,
                                               std::string& error);
};

// A field that names an asset: "templates/diamond.json".
template <class T>
struct AssetRef {
    std::string path;
    std::shared_ptr<const T> asset;
    const T* get() const { return asset.get(); }
    const T* operator->() const { return asset.get(); }
    explicit operator bool() const { return static_cast<bool>(asset); }
};

template <class T>
struct FieldCodec<AssetRef<T>> {
    static void read(const nlohmann::json& j, AssetRef<T>& out, LoadContext& ctx);
};

}  // namespace engine

#include <spdlog/spdlog.h>

#include "engine/World.h"

template <class T>
void engine::FieldCodec<engine::AssetRef<T>>::read(const nlohmann::json& j, AssetRef<T>& out,
                                                   LoadContext& ctx) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) ctx.fail("expected an asset path");
    std::string err;
    out.path = j.get<std::string>();
    out.asset = ctx.world().assets().template load<T>(out.path, err);
    if (!out.asset) {
        // Some assets (sounds) may be missing without breaking the scene.
        if constexpr (requires { T::kOptionalAsset; }) {
            spdlog::warn("{}: {}: {} (left empty)", ctx.file(), ctx.jsonPath(), err);
            return;
        }
        ctx.fail(err);
    }
}
