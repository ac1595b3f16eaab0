/*
 * Carries a picture from a file to the menu's displays. Start and choose hand a request to load,
 * which starts a decode or parks the request; Update collects the result, lets finish publish it
 * under one fixed asset name, and then starts the parked request. The list methods work on the
 * files and page number set when the list opens, and end in choose just as a dropped file does.
 * Members are touched on the main thread only; the worker gets a copy of the path and returns a
 * result.
 */
#include "profile/PickerController.h"

#include <algorithm>
#include <chrono>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"
#include "profile/PictureFile.h"
#include "profile/carryPic.h"
#include "ui/Button.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

namespace fs = std::filesystem;

namespace {

void click() {
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->buttonClickYes();
}

// A picture is shown in its own colours (the placeholder is tinted).
void showOn(const engine::Ref<ui::RawImage>& display, const std::string& texture) {
    if (!display) return;
    display->texture = texture;
    display->color = engine::Color{1, 1, 1, 1};
}

}  // namespace

void PickerController::Start() {
    auto one = std::make_shared<engine::PixelImage>();
    one->width = one->height = 1;
    one->rgba = {255, 255, 255, 255};
    loadedTexture = std::move(one);
    // Set up before the early returns below, so a picture chosen later reaches the carrier even
    // when none was stored.
    InvokeRepeating("settingHere", 2.f, 1.f);
    if (pickerPanel) pickerPanel->SetActive(false);

    auto& prefs = world().prefs();
    if (!prefs.HasKey(keys::PicPath)) return;
    const std::string address = prefs.GetString(keys::PicPath);
    const fs::path file = picture::localFile(address);
    if (file.empty()) {
        spdlog::warn("profile: stored picture address '{}' is not a local file (\"file://\" and a full path); "
                     "the placeholder stays",
                     address);
        forgetPicture();
        return;
    }
    std::error_code ec;
    // The error_code form does not throw; a file that cannot be examined counts as missing.
    if (!fs::is_regular_file(file, ec)) {
        spdlog::warn("profile: stored picture '{}' is not there any more; the placeholder stays", file.string());
        forgetPicture();
        return;
    }
    load(Request{file, false});
}

void PickerController::Update() {
    for (std::string& dropped : world().platform().takeDroppedFiles()) {
        spdlog::info("profile: picture dropped onto the window: {}", dropped);
        choose(dropped);
    }
    // A zero wait only polls, so a slow decode does not hold up the frame.
    if (!pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    // get() leaves pending_ invalid. That must happen before load is called below, which would
    // otherwise park the request again.
    Result res = pending_.get();
    const Request done = pendingRequest_;
    finish(done, std::move(res));
    // The parked request starts after the finished one has been applied, so the latest choice is
    // also the last one shown.
    if (queued_) {
        Request next = std::move(*queued_);
        queued_.reset();
        load(std::move(next));
    }
}

void PickerController::load(Request r) {
    if (pending_.valid()) {
        // With A decoding, dropping B and then C overwrites B; C runs once A is done.
        queued_ = std::move(r);  // after the current one; a later request replaces it
        return;
    }
    pendingRequest_ = r;
    // The future of an async task waits in its destructor, so destroying this component during a
    // decode blocks until the worker ends. The lambda must not capture this.
    pending_ = std::async(std::launch::async, [file = r.file] {
        Result res;
        try {
            picture::Limits limits;
            limits.cropSquare = true;  // the displays are square
            res.image = picture::load(file, res.error, limits);
        } catch (const std::exception& e) {
            // Turned into an ordinary error text, since an exception left in the future would be
            // thrown again by get() in Update.
            res.error = file.string() + ": " + e.what();
        }
        return res;
    });
}

void PickerController::finish(const Request& r, Result res) {
    if (!res.image) {
        spdlog::warn("profile: picture {}: {}; {}", r.file.string(), res.error,
                     r.chosen ? "the picture shown stays" : "the placeholder stays");
        // A failed start picture is dropped from the carrier too, while a failed choice leaves the
        // current picture in place.
        if (!r.chosen) forgetPicture();
        return;
    }
    spdlog::info("profile: picture {} loaded ({}x{})", r.file.string(), res.image->width, res.image->height);
    world().assets().putImage(kPicture, std::move(res.image));
    if (r.chosen) {
        // The address is stored only after a successful decode, so an unreadable file cannot
        // replace the one kept for the next start. The carrier receives a chosen picture through
        // the repeating settingHere.
        world().prefs().SetString(keys::PicPath, picture::addressOf(r.file));
        LoadImage();
        return;
    }
    showOn(imageRenderer, kPicture);
    showOn(menuImg, kPicture);
    showOn(showProfImg, kPicture);
    if (carryPic* c = carryPic::instance.get()) c->profilePic = kPicture;
}

void PickerController::OnPressShowPicker() {
    const fs::path folder = picture::picturesFolder();
    // The folder is read again at each opening, and the page goes back to 0 because the old number
    // may lie beyond the new list.
    listed_ = picture::listPictures(folder);
    page_ = 0;
    spdlog::info("profile: {} pictures in {}", listed_.size(), folder.string());
    if (pickerFolder) pickerFolder->text = folder.empty() ? std::string("(no pictures folder)") : folder.string();
    if (pickerEmpty) pickerEmpty->SetActive(listed_.empty());
    showPage();
    if (pickerPanel) pickerPanel->SetActive(true);
    click();
}

void PickerController::LoadImage() {
    // With nothing loaded the displays keep their placeholder and its tint.
    if (!world().assets().image(kPicture)) return;
    showOn(imageRenderer, kPicture);
    showOn(menuImg, kPicture);
    showOn(showProfImg, kPicture);
}

void PickerController::settingHere() {
    carryPic* c = carryPic::instance.get();
    if (!c) return;
    // The main menu's own display when the scene has one, else the profile's;
    // its placeholder is not handed on (the ride's dialog has its own).
    ui::RawImage* shown = menuImg ? menuImg.get() : showProfImg.get();
    if (shown && shown->texture == kPicture) c->profilePic = shown->texture;
}

void PickerController::forgetPicture() {
    // A picture loaded earlier in this run is no longer the rider's.
    world().assets().putImage(kPicture, nullptr);
    // Clears the carrier only if it holds this picture's name; any other value stays.
    if (carryPic* c = carryPic::instance.get(); c && c->profilePic == kPicture) c->profilePic.clear();
}

void PickerController::closePicker() {
    if (pickerPanel) pickerPanel->SetActive(false);
    click();
}

int PickerController::pages() const {
    // At least one row is assumed, which avoids a division by zero. The page count rounds up: 23
    // files on 10 rows give 32 / 10 = 3 pages, and an empty list still has one.
    const int rows = std::max(1, static_cast<int>(pickerRows.size()));
    return std::max(1, (static_cast<int>(listed_.size()) + rows - 1) / rows);
}

void PickerController::nextPage() {
    page_ = std::min(page_ + 1, pages() - 1);
    showPage();
    click();
}

void PickerController::prevPage() {
    page_ = std::max(page_ - 1, 0);
    showPage();
    click();
}

void PickerController::showPage() {
    const size_t rows = pickerRows.size();
    for (size_t i = 0; i < rows; ++i) {
        ui::Button* b = pickerRows[i].get();
        if (!b) continue;
        // On page 2 with 10 rows, row 4 shows entry 24. Rows past the end of the list are hidden,
        // so a short last page leaves no old names behind.
        const size_t at = static_cast<size_t>(page_) * rows + i;
        const bool used = at < listed_.size();
        b->gameObject().SetActive(used);
        if (used)
            if (auto* label = b->gameObject().GetComponentInChildren<ui::Text>(true))
                label->text = listed_[at].filename().string();
    }
    if (pickerPage) pickerPage->text = std::to_string(page_ + 1) + " / " + std::to_string(pages());
}

void PickerController::pickRow(int row) {
    // The row is clamped before the cast because a negative int would become a huge index; the
    // next line then refuses the negative row itself.
    const size_t at = static_cast<size_t>(page_) * pickerRows.size() + static_cast<size_t>(std::max(row, 0));
    if (row < 0 || at >= listed_.size()) return;
    choose(listed_[at]);
    if (pickerPanel) pickerPanel->SetActive(false);
    click();
}

void PickerController::choose(const fs::path& file) {
    // A relative path could not be restored later, as localFile accepts absolute paths only.
    if (!file.is_absolute()) {
        spdlog::warn("profile: picture '{}' is not a full path; not loaded", file.string());
        return;
    }
    load(Request{file, true});
}
