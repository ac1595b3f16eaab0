/*
 * Holds the list of promotions, draws one from it and works out where its files lie.
 * DeserializeList and FilterInstalledGames take installed games out of the weighted draw by
 * setting their weight to 0, and GetRandomAd then draws from what is left. The path methods return
 * an empty path for a record they refuse, which the existence checks treat as a missing file.
 */
#include "services/CrossPromOptions.h"

#include <system_error>

#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "prefs/PrefsStore.h"
#include "sdk/AppServices.h"
#include "sdk/UrlCheck.h"
#include "services/CrossPromStaticData.h"

namespace {

bool completeFile(const std::filesystem::path& p) {
    if (p.empty()) return false;
    std::error_code ec;
    // The error code must be checked last: on failure file_size returns the largest possible
    // value, which would pass the `> 0` test. An empty file counts as missing.
    return std::filesystem::is_regular_file(p, ec) && std::filesystem::file_size(p, ec) > 0 && !ec;
}

bool installed(const GameAd& ad) {
    std::string error;
    const bool yes = sdk::AppServices::launchIntentFor(ad.m_PackageID, error);
    if (!error.empty()) spdlog::warn("Exception {}", error);
    return yes;
}

}  // namespace

void CrossPromOptions::DeserializeList(const GameAd& record, bool _Save) {
    m_PromoGamesList.push_back(record);
    // Only the copy in the list loses its weight; the caller's record stays as it is.
    if (filterInstalled && installed(record)) m_PromoGamesList.back().m_ChanceWeight = 0.f;
    if (_Save) world().prefs().SetString(CrossPromStaticData::PLAYER_PREFS_VALUE(), record.m_Name);
}

// With weights, each record takes its stretch of a line as long as the total
// weight (negative weights count as 0); a uniform draw on that line picks the
// record whose stretch it falls in. A total of 0 picks none.
GameAd* CrossPromOptions::GetRandomAd(bool _UseWeight) {
    auto& list = m_PromoGamesList;
    if (list.empty()) return nullptr;
    engine::RandomSource& rng = world().random();
    // Weights are ignored here, so installed games can still be drawn.
    if (!_UseWeight) return &list[static_cast<size_t>(rng.range(0, static_cast<int>(list.size())))];
    float t = 0.f;
    for (GameAd& ad : list) {
        if (ad.m_ChanceWeight < 0.f) {
            spdlog::warn("You can't have negative weight on an item. Reseting item's weight to 0.");
            ad.m_ChanceWeight = 0.f;
        }
        // Weights 2, 0 and 6 give the stretches 0 to 2, 2 to 2 and 2 to 8, and chances of 25, 0
        // and 75 percent; a draw of 5 picks the third.
        ad.m_Probability.m_ChanceRangeFrom = t;
        t += ad.m_ChanceWeight;
        ad.m_Probability.m_ChanceRangeTo = t;
    }
    // Written as a negation so that a NaN total also ends here.
    if (!(t > 0.f)) {
        for (GameAd& ad : list) ad.m_Probability.m_ChancePercent = 0.f;
        spdlog::info("cross-promotion: every promotion has weight 0; none is chosen");
        return nullptr;
    }
    GameAd* lastWeighted = nullptr;
    for (GameAd& ad : list) {
        ad.m_Probability.m_ChancePercent = ad.m_ChanceWeight / t * 100.f;
        if (ad.m_ChanceWeight > 0.f) lastWeighted = &ad;
    }
    const float r = rng.range(0.f, t);
    for (GameAd& ad : list)
        if (ad.m_ChanceWeight > 0.f && ad.m_Probability.m_ChanceRangeFrom <= r && r < ad.m_Probability.m_ChanceRangeTo)
            return &ad;
    // Only a draw rounded up to the very end of the line gets here.
    spdlog::debug("Item couldn't be picked... Be sure that you have at least one Promo Game");
    return lastWeighted;
}

void CrossPromOptions::FilterInstalledGames() {
    for (GameAd& ad : m_PromoGamesList)
        if (installed(ad)) ad.m_ChanceWeight = 0.f;
}

std::filesystem::path CrossPromOptions::folder() const { return world().dataDir() / "CustomAds"; }

std::filesystem::path CrossPromOptions::GetImagePath(const GameAd& ad) const {
    if (ad.fileName.empty()) return {};
    // fileName "moto" gives CustomAds/moto/moto.mp4; a name that leads out of the folder gives an
    // empty path.
    const auto p = folder() / ad.fileName / (ad.fileName + ".mp4");
    return sdk::isInside(folder(), p) ? p : std::filesystem::path();
}

std::filesystem::path CrossPromOptions::picturePath(const GameAd& ad) const {
    if (ad.fileName.empty() || ad.m_PictureUrl.empty()) return {};
    std::string lower;
    for (char c : ad.m_PictureUrl) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // The query and fragment are cut off before the ending is tested: "Bike.JPG?v=2" becomes
    // "bike.jpg" and the file gets .jpg. Any other ending gets .png.
    const size_t q = lower.find_first_of("?#");
    if (q != std::string::npos) lower.resize(q);
    const bool jpeg = lower.ends_with(".jpg") || lower.ends_with(".jpeg");
    const auto p = folder() / ad.fileName / (ad.fileName + (jpeg ? ".jpg" : ".png"));
    return sdk::isInside(folder(), p) ? p : std::filesystem::path();
}

bool CrossPromOptions::DoesImageExists(const GameAd& ad) const { return completeFile(GetImagePath(ad)); }
bool CrossPromOptions::pictureExists(const GameAd& ad) const { return completeFile(picturePath(ad)); }
