/*
 * Follows a player's picture from its source (a stored address, a choice in the picker or a
 * dropped file) through the decode on a worker thread to the menu's displays, the "PicPath"
 * preference and the carrier that takes it into the ride scene. The scene tests run the real menu
 * in a Profile: they prepare files and preferences, call start(), and then settle(), because the
 * result cannot be checked until the load has ended. Failed loads are expected to leave both the
 * shown picture and the stored address as they were. The last two tests call the decoder and the
 * address parser directly, without a scene.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

#include "gameplay/GameManager.h"
#include "profile/PictureFile.h"
#include "profile/ProfileFixture.h"
#include "ui/Text.h"

using profiletest::Profile;
namespace fs = std::filesystem;

namespace {

// The texture name the displays hold as long as no picture has been loaded.
constexpr const char* kPlaceholder = "shape:circle";
const std::string kPanel = "Canvas/ProfilePanel";

// The colour of one pixel of a picture.
std::array<int, 3> at(const engine::PixelImage& img, int x, int y) {
    // Rows lie one after another with four bytes a pixel, so in a picture 40 wide the pixel (3, 2)
    // starts at byte (2 * 40 + 3) * 4 = 332. Nothing checks the range: x and y must lie inside the
    // picture. Alpha is left out of the result.
    const unsigned char* p = &img.rgba[static_cast<size_t>((y * img.width + x) * 4)];
    return {p[0], p[1], p[2]};
}

TEST(Picture, AStoredPictureIsShownOnceItsLoadIsComplete) {
    Profile p;
    const fs::path file = p.pics / "me.png";
    // The middle square of 800x400 spans x 200 to 599, so the colour edge at x = 400 stays in its
    // centre and both colours survive the crop.
    profiletest::writePicture(file, 800, 400, profiletest::halves(800, 400));
    p.h.prefs().SetString("PicPath", "file://" + file.string());
    p.start();
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.shownPicture(), PickerController::kPicture);
    EXPECT_EQ(p.h.component<ui::RawImage>("Canvas/LoginPanel/Picture")->texture, PickerController::kPicture);
    ASSERT_NE(carryPic::instance.get(), nullptr);
    EXPECT_EQ(carryPic::instance->profilePic, PickerController::kPicture);
    // The middle square, scaled down to the displays' size: red on the left, blue on the right.
    auto img = p.picture();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, picture::kShownSide);
    EXPECT_EQ(img->height, picture::kShownSide);
    // Exact colours can be expected because PNG is lossless and both points lie far from the
    // colour edge, where scaling could blend the two.
    EXPECT_EQ(at(*img, 10, 128), (std::array<int, 3>{230, 30, 20}));
    EXPECT_EQ(at(*img, 245, 128), (std::array<int, 3>{20, 30, 220}));
    EXPECT_EQ(p.stored("PicPath"), "file://" + file.string());
}

TEST(Picture, AStoredAddressThatIsNotAGoodLocalPictureKeepsThePlaceholder) {
    struct Case {
        const char* what;
        // Creates whatever file the case needs in the given folder and returns the address to
        // store.
        std::function<std::string(const fs::path&)> address;
    };
    const Case cases[] = {
        {"a web address", [](const fs::path&) { return std::string("https://example.com/me.png"); }},
        {"a relative path", [](const fs::path&) { return std::string("file://me.png"); }},
        {"no scheme", [](const fs::path& d) { return (d / "ok.png").string(); }},
        {"a vanished file", [](const fs::path& d) { return "file://" + (d / "gone.png").string(); }},
        {"a folder", [](const fs::path& d) { return "file://" + d.string(); }},
        {"a text file", [](const fs::path& d) {
             // The temporary stream closes at the end of this statement, so the text is on disk
             // before the address is used.
             std::ofstream(d / "notes.png") << "these are not pixels";
             return "file://" + (d / "notes.png").string();
         }},
        {"a truncated PNG", [](const fs::path& d) {
             profiletest::writePicture(d / "whole.png", 64, 64, profiletest::halves(64, 64));
             std::string bytes;
             std::string err;
             engine::Assets::readFile(d / "whole.png", bytes, err);
             // Half of a valid file: it begins like a real PNG, but its data breaks off.
             std::ofstream(d / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
             return "file://" + (d / "cut.png").string();
         }},
        {"too many pixels", [](const fs::path& d) {
             // 60000 x 60000 is 3.6 billion pixels, or 14.4 billion bytes as RGBA, claimed by a
             // file of a few dozen bytes.
             profiletest::writePngClaiming(d / "wide.png", 60000, 60000);
             return "file://" + (d / "wide.png").string();
         }},
        {"a file too large", [](const fs::path& d) {
             profiletest::writePicture(d / "big.png", 16, 16, profiletest::halves(16, 16));
             // The picture inside is a valid 16x16 one, so the single byte above the limit is what
             // has to get it refused.
             fs::resize_file(d / "big.png", picture::kMaxFileBytes + 1);  // sparse: costs no disk
             return "file://" + (d / "big.png").string();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Profile p;
        // A good picture is there in every case, so "no scheme" points at a readable file and can
        // fail by the form of its address alone.
        profiletest::writePicture(p.pics / "ok.png", 32, 32, profiletest::halves(32, 32));
        const std::string address = c.address(p.pics);
        p.h.prefs().SetString("PicPath", address);
        p.start();
        // settle() also returns true when no load was ever started, so this holds for addresses
        // refused at once as well as for failed decodes.
        ASSERT_TRUE(p.settle());
        p.h.seconds(2.5f);  // past the first hand-over to the carrier
        EXPECT_EQ(p.shownPicture(), kPlaceholder);
        EXPECT_EQ(p.picture(), nullptr);
        EXPECT_EQ(carryPic::instance->profilePic, "");
        EXPECT_EQ(p.stored("PicPath"), address);  // left for the player to replace
    }
}

TEST(Picture, ThePickerListsThePicturesFolderAndLoadsTheChosenOne) {
    Profile p;
    profiletest::writePicture(p.pics / "b.jpg", 40, 40, profiletest::halves(40, 40));
    profiletest::writePicture(p.pics / "a.png", 40, 20, profiletest::halves(40, 20));
    profiletest::writePicture(p.pics / "C.PNG", 40, 40, profiletest::halves(40, 40));
    // Left out of the list by its extension, while broken.png below is listed: the list goes by
    // name and does not look at the content.
    std::ofstream(p.pics / "notes.txt") << "x";
    std::ofstream(p.pics / "broken.png") << "not a picture";
    fs::create_directories(p.pics / "sub");
    // A picture in a subfolder, to show that the list does not descend into folders.
    profiletest::writePicture(p.pics / "sub" / "deep.png", 8, 8, profiletest::halves(8, 8));
    // Together with the four pictures above this makes ten entries, enough for a second page.
    for (int i = 0; i < 6; ++i)
        profiletest::writePicture(p.pics / ("z" + std::to_string(i) + ".png"), 8, 8, profiletest::halves(8, 8));
    ::setenv("XDG_PICTURES_DIR", p.pics.c_str(), 1);
    // Clears the variable on every way out, including the early return of a failed ASSERT, so that
    // later tests do not list this folder.
    struct Unset {
        ~Unset() { ::unsetenv("XDG_PICTURES_DIR"); }
    } unset;
    // Marks the entry dialog as done, so it does not open over the profile panel.
    p.h.prefs().SetString("login", "done");
    p.start();

    ASSERT_TRUE(p.h.click("Canvas/MainMenuPanel/Profile"));
    ASSERT_TRUE(p.h.click(kPanel + "/ChoosePicture"));
    EXPECT_TRUE(p.h.active(kPanel + "/Picker"));
    EXPECT_EQ(p.h.text(kPanel + "/Picker/Folder"), p.pics.string());
    std::vector<std::string> names;
    for (auto& f : p.picker().listed()) names.push_back(f.filename().string());
    // Sorted by byte value, which puts the capital C before the small a. C.PNG also shows that the
    // extension is matched without regard to case.
    EXPECT_EQ(names, (std::vector<std::string>{"C.PNG", "a.png", "b.jpg", "broken.png", "z0.png", "z1.png",
                                                "z2.png", "z3.png", "z4.png", "z5.png"}));
    EXPECT_EQ(p.h.text(kPanel + "/Picker/Row1/Label"), "a.png");
    // Six rows fit a page, so ten files need two: C.PNG to z1.png on the first, z2.png to z5.png
    // on the second.
    EXPECT_EQ(p.h.text(kPanel + "/Picker/Page"), "1 / 2");
    ASSERT_TRUE(p.h.click(kPanel + "/Picker/Next"));
    EXPECT_EQ(p.h.text(kPanel + "/Picker/Row0/Label"), "z2.png");
    EXPECT_FALSE(p.h.active(kPanel + "/Picker/Row4"));  // only four on the last page
    // Row numbers count within the page, so the first page must be back before Row3 can mean
    // broken.png.
    ASSERT_TRUE(p.h.click(kPanel + "/Picker/Prev"));

    // A picture that cannot be decoded changes nothing.
    ASSERT_TRUE(p.h.click(kPanel + "/Picker/Row3"));
    // The picker closes on the choice itself, before the load has had its result.
    EXPECT_FALSE(p.h.active(kPanel + "/Picker"));
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.shownPicture(), kPlaceholder);
    // The address is stored after a successful load, not on the click, so a broken choice leaves
    // no trace.
    EXPECT_EQ(p.stored("PicPath"), "<missing>");

    ASSERT_TRUE(p.h.click(kPanel + "/ChoosePicture"));
    ASSERT_TRUE(p.h.click(kPanel + "/Picker/Row2"));  // b.jpg
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.shownPicture(), PickerController::kPicture);
    EXPECT_EQ(p.stored("PicPath"), "file://" + (p.pics / "b.jpg").string());
    // The carrier is handed the menu's picture once a second from two seconds after the start.
    EXPECT_EQ(carryPic::instance->profilePic, "");
    p.h.seconds(2.1f);
    EXPECT_EQ(carryPic::instance->profilePic, PickerController::kPicture);

    // Then one that is not there any more: the chosen picture stays.
    ASSERT_TRUE(p.h.click(kPanel + "/ChoosePicture"));
    // Removed after the picker has built its list, so Row1 still offers the vanished a.png.
    fs::remove(p.pics / "a.png");
    ASSERT_TRUE(p.h.click(kPanel + "/Picker/Row1"));
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.stored("PicPath"), "file://" + (p.pics / "b.jpg").string());
    ASSERT_NE(p.picture(), nullptr);
    // The width tells the two apart: b.jpg is 40x40, while a.png at 40x20 would have left a middle
    // square of 20.
    EXPECT_EQ(p.picture()->width, 40);
}

TEST(Picture, AFileDroppedOntoTheWindowBecomesThePicture) {
    Profile p;
    profiletest::writePicture(p.pics / "first.png", 300, 300, profiletest::halves(300, 300));
    profiletest::writePicture(p.pics / "last.png", 20, 10, profiletest::halves(20, 10));
    p.start();
    // Several at once: the last one wins.
    p.h.world().platform().dropFile((p.pics / "first.png").string());
    p.h.world().platform().dropFile((p.pics / "last.png").string());
    // Dropped last, yet it must not displace last.png as the newest usable file.
    p.h.world().platform().dropFile("relative/path.png");  // refused unread
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.stored("PicPath"), "file://" + (p.pics / "last.png").string());
    EXPECT_EQ(p.shownPicture(), PickerController::kPicture);
    ASSERT_NE(p.picture(), nullptr);
    // 20x10 is cropped to 10x10 and not enlarged. The 300x300 first.png would have given a larger
    // square.
    EXPECT_EQ(p.picture()->width, 10);  // its middle square

    // Drops are kept only until the game takes them, and only the last few.
    for (int i = 0; i < 20; ++i) p.h.world().platform().dropFile("/nowhere/" + std::to_string(i) + ".png");
    // No frame runs between the drops and this call, so the game cannot take the files first. The
    // oldest are let go and the newest stays at the end.
    const auto kept = p.h.world().platform().takeDroppedFiles();
    ASSERT_EQ(kept.size(), engine::PlatformServices::kMaxDroppedFiles);
    EXPECT_EQ(kept.back(), "/nowhere/19.png");
}

TEST(Picture, TheCarrierKeepsOneCopyAndShowsThePictureAndNameInTheRideResult) {
    Profile p;
    profiletest::writePicture(p.pics / "me.png", 64, 64, profiletest::halves(64, 64));
    p.h.prefs().SetString("PicPath", "file://" + (p.pics / "me.png").string());
    p.h.prefs().SetString("playerNamee", "Rhea");
    p.start();
    ASSERT_TRUE(p.settle());
    // Kept as a plain pointer just to compare identity: the same object must still be the instance
    // after each scene load below.
    carryPic* first = carryPic::instance.get();
    ASSERT_NE(first, nullptr);
    // The menu again: its carrier is removed at once, the first one stays.
    ASSERT_TRUE(p.h.loadScene("MainMenu"));
    EXPECT_EQ(carryPic::instance.get(), first);
    EXPECT_EQ(p.h.world().FindObjectsOfType<carryPic>(true).size(), 1u);
    ASSERT_TRUE(p.settle());

    p.h.prefs().SetInt("show_tutorial", 1);
    ASSERT_TRUE(p.h.loadScene("GamePlay"));
    p.h.frames(2);
    EXPECT_EQ(carryPic::instance.get(), first);
    const std::string rider = "Canvas/CompletePanel/Rider";
    // The new scene's dialog starts with the placeholder. The picture is filled in once the ride
    // has ended.
    EXPECT_EQ(p.h.component<ui::RawImage>(rider + "/Picture")->texture, kPlaceholder);
    GameManager* gm = GameManager::_instance.get();
    ASSERT_NE(gm, nullptr);
    // The ride is ended by hand, so the test need not play the level.
    gm->IsLevelComplete = true;
    gm->LevelComplete();
    p.h.seconds(0.1f);
    EXPECT_EQ(p.h.text(rider + "/Name"), "Rhea");
    EXPECT_EQ(p.h.component<ui::RawImage>(rider + "/Picture")->texture, PickerController::kPicture);

    // A restart brings a new dialog, which gets the picture too.
    ASSERT_TRUE(p.h.loadScene("GamePlay"));
    p.h.frames(2);
    // Fetched anew, since gm came from the scene that was just replaced. A failed ride uses the
    // same dialog as a completed one.
    GameManager::_instance->LevelFail();
    p.h.seconds(0.1f);
    EXPECT_EQ(p.h.component<ui::RawImage>(rider + "/Picture")->texture, PickerController::kPicture);
}

TEST(Picture, TheDecoderRefusesTooManyPixelsBeforeDecoding) {
    const fs::path dir = engine::testing::makeTempDir("stuntbike-pics");
    // 81 million pixels, which would take 324 MB as RGBA, claimed by a file of 65 bytes.
    profiletest::writePngClaiming(dir / "wide.png", 9000, 9000);
    std::string err;
    EXPECT_EQ(picture::load(dir / "wide.png", err), nullptr);
    // The message must name the size from the header. A plain decoding error would mean that the
    // pixel limit had not been what stopped it.
    EXPECT_NE(err.find("9000x9000 pixels"), std::string::npos) << err;
    // Just inside the limit the header is accepted and the (missing) pixels are what fails.
    profiletest::writePngClaiming(dir / "fits.png", 100, 100);
    EXPECT_EQ(picture::load(dir / "fits.png", err), nullptr);
    EXPECT_NE(err.find("cannot be decoded"), std::string::npos) << err;
    fs::remove_all(dir);
}

TEST(Picture, LocalFileAcceptsOnlyFileAddressesOfFullPaths) {
    EXPECT_EQ(picture::localFile("file:///home/r/a.png"), fs::path("/home/r/a.png"));
    // A folder passes here, because only the form of the address is judged. Loading is what
    // refuses it.
    EXPECT_EQ(picture::localFile("file:///"), fs::path("/"));
    for (const char* bad : {"", "file://", "file://a.png", "http://x/a.png", "/home/r/a.png", "FILE:///a.png",
                            "content://media/1"})
        EXPECT_TRUE(picture::localFile(bad).empty()) << bad;
    // The reverse of localFile: a full path gets the scheme put in front.
    EXPECT_EQ(picture::addressOf("/p/q.png"), "file:///p/q.png");
}

}  // namespace
