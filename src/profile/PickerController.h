#pragma once
// The rider's picture in the menu scene. At start the stored picture
// ("PicPath", a "file://" address) is loaded and, once its load is complete,
// shown on the picture displays and handed to the carrier. The player picks a
// new one from an in-game list of the pictures folder, or by dropping a
// picture file onto the window.
//
// Pictures are decoded on a worker thread and applied on the main thread in
// Update; one load runs at a time and the last request wins.
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace ui {
class Button;
class RawImage;
class Text;
}  // namespace ui

class PickerController : public engine::Component {
public:
    // The name the loaded picture is drawn by.
    static constexpr const char* kPicture = "mem:profile/picture";

    engine::Ref<ui::RawImage> imageRenderer;
    engine::Ref<ui::RawImage> menuImg;
    engine::Ref<ui::RawImage> showProfImg;
    std::shared_ptr<const engine::PixelImage> loadedTexture;

    // The picture list: its panel, one button per row (its label shows the
    // file name), the folder's caption, the page caption and the message
    // shown when the folder has no pictures.
    engine::Ref<engine::GameObject> pickerPanel;
    std::vector<engine::Ref<ui::Button>> pickerRows;
    engine::Ref<ui::Text> pickerFolder;
    engine::Ref<ui::Text> pickerPage;
    engine::Ref<engine::GameObject> pickerEmpty;

    void Start() override;
    void Update() override;

    void OnPressShowPicker();
    void LoadImage();
    void settingHere();

    void closePicker();
    void nextPage();
    void prevPage();
    void pickRow(int row);
    // Loads a picture the player chose; once it is loaded it is stored under
    // "PicPath" and shown. A picture that cannot be loaded changes nothing.
    void choose(const std::filesystem::path& file);

    bool loading() const { return pending_.valid() || queued_.has_value(); }
    const std::vector<std::filesystem::path>& listed() const { return listed_; }
    int page() const { return page_; }

private:
    struct Result {
        std::shared_ptr<engine::PixelImage> image;
        std::string error;
    };
    struct Request {
        std::filesystem::path file;
        bool chosen = false;  // by the player (else the stored one at start)
    };
    void load(Request r);
    void finish(const Request& r, Result res);
    void showPage();
    void forgetPicture();
    int pages() const;

    std::future<Result> pending_;
    Request pendingRequest_;
    std::optional<Request> queued_;
    std::vector<std::filesystem::path> listed_;
    int page_ = 0;
};
