/*
 * Shows the promotion panel on a timer and downloads the files it needs. InvokeNewAd schedules
 * ShowAd, which draws a record from the options asset, copies it to m_ChosenAd and fills the
 * panel; closing the panel by either button schedules the next one. Update drives the clip and
 * falls back to the picture when it fails. CheckForUpdates starts UpdateVideos, which starts
 * DownloadVideos, and two stored preferences, a time and a status, decide when the next update is
 * due.
 */
#include "services/CrossPromController.h"

#include <cmath>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/SingleCopy.h"
#include "prefs/PrefsStore.h"
#include "profile/PictureFile.h"
#include "sdk/AppServices.h"
#include "sdk/HttpWorker.h"
#include "sdk/UrlCheck.h"
#include "services/CrossPromOptions.h"
#include "services/CrossPromStaticData.h"
#include "services/ShowToast.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "ui/VideoImage.h"
#include "video/VideoPlayer.h"

engine::Ref<CrossPromController> CrossPromController::instance;

// Defined here because the header only forward-declares sdk::HttpWorker, and destroying a
// unique_ptr needs the complete type.
CrossPromController::CrossPromController() = default;
CrossPromController::~CrossPromController() = default;

void CrossPromController::Awake() {
    if (!keepSingleCopy(instance, *this, DuplicateRemoval::ObjectAtEndOfFrame)) return;
    // The clip plays in a VideoImage on the video object; scenes name only the object.
    if (m_video && !m_video->GetComponent<ui::VideoImage>()) m_video->AddComponent<ui::VideoImage>();
}

void CrossPromController::Start() {
    if (m_AdPanel) adPosition = m_AdPanel->GetComponent<ui::RectTransform>();
    if (m_FilterInstalledGames && m_OptionsAsset) {
        // The flag covers records that DeserializeList adds later; the call below covers those
        // already in the list.
        m_OptionsAsset->filterInstalled = true;
        m_OptionsAsset->FilterInstalledGames();
    }
    developmentSettings();
}

// Development only, for looking at the panel and the toast without waiting:
// STUNTBIKE_PROMO_SHOW_AFTER=S shows the panel S seconds after start (when a
// promotion is there by then); STUNTBIKE_TOAST_AT_START=TEXT shows a toast.
void CrossPromController::developmentSettings() {
    if (const char* v = std::getenv("STUNTBIKE_PROMO_SHOW_AFTER"); v && *v) {
        char* end = nullptr;
        const float s = std::strtof(v, &end);
        // The whole text must be a number: "5s" stops strtof at the "s", so `*end` is not 0 and
        // the setting is refused.
        if (end && *end == 0 && std::isfinite(s) && s >= 0.f && s <= 3600.f) {
            spdlog::info("cross-promotion: the panel shows after {} s (STUNTBIKE_PROMO_SHOW_AFTER)", s);
            Invoke("ShowAd", s);
        } else {
            spdlog::warn("cross-promotion: STUNTBIKE_PROMO_SHOW_AFTER is not a number of seconds; ignored");
        }
    }
    if (const char* t = std::getenv("STUNTBIKE_TOAST_AT_START"); t && *t) ShowToast::showToastMessage(t);
}

void CrossPromController::OnDestroy() {
    if (instance == this) instance.reset();
}

sdk::HttpWorker& CrossPromController::downloads() {
    // The worker is created on first use, so a session without downloads never has one.
    if (!http_) http_ = std::make_unique<sdk::HttpWorker>();
    return *http_;
}

bool CrossPromController::panelShown() const { return m_AdPanel && m_AdPanel->activeSelf(); }

ui::VideoImage* CrossPromController::videoImage() const {
    return m_video ? m_video->GetComponent<ui::VideoImage>() : nullptr;
}

void CrossPromController::Update() {
    // Polled ahead of the early return below, so that downloads keep being served while the panel
    // is hidden.
    if (http_) http_->poll();
    ui::VideoImage* vi = videoImage();
    if (!panelShown() || !vi || !vi->player) return;
    video::VideoPlayer& p = *vi->player;
    switch (p.state()) {
        case video::VideoPlayer::State::Ready:
            // play() is called once per clip, even if the player still reports Ready in later
            // frames; showMedia clears the flag for the next clip.
            if (!videoStarted_) {
                p.play();
                videoStarted_ = true;
            }
            break;
        case video::VideoPlayer::State::Finished: p.play(); break;  // the clip loops
        case video::VideoPlayer::State::Failed:
            spdlog::info("cross-promotion: the video of '{}' cannot play ({}); its picture is shown",
                         m_ChosenAd.fileName, p.error());
            // `p` refers into this player and must not be used after the reset. With the player
            // gone, the next Update returns early, so the failure is handled once.
            vi->player.reset();
            if (m_video) m_video->SetActive(false);
            showPicture(m_ChosenAd);
            break;
        default: break;
    }
}

// ---- the schedule ----

void CrossPromController::InvokeNewAd() {
    spdlog::info("Invoking new ad");
    // One pending ShowAd is enough; a second call leaves the running wait as it is.
    if (IsInvoking("ShowAd")) return;
    // The range may be given in either order, and the wait is cut to whole seconds: with 180 and
    // 300, a draw of 247.8 waits 247 s.
    const float lo = std::min(m_TimerDurationRange.x, m_TimerDurationRange.y);
    const float hi = std::max(m_TimerDurationRange.x, m_TimerDurationRange.y);
    const float wait = std::floor(std::max(0.f, world().random().range(lo, hi)));
    Invoke("ShowAd", wait);
}

void CrossPromController::OnQuitClick() {
    spdlog::info("On Quit Click");
    if (Event_OnAdQuit) Event_OnAdQuit(m_ChosenAd);
    if (m_AdPanel) m_AdPanel->SetActive(false);
    // Dropping the player ends the clip with the panel; showMedia makes a new one for the next
    // promotion.
    if (ui::VideoImage* vi = videoImage()) vi->player.reset();
    if (!m_DisableAutoAdShow) InvokeNewAd();
}

void CrossPromController::OnDownloadClick() {
    if (Event_OnAdDownload) Event_OnAdDownload(m_ChosenAd);
    if (m_AdPanel) m_AdPanel->SetActive(false);
    if (ui::VideoImage* vi = videoImage()) vi->player.reset();
    if (!m_DisableAutoAdShow) InvokeNewAd();
    // Before the first promotion has been shown, m_ChosenAd is an empty record with no link to
    // open and nothing to log.
    if (!hasShown_) return;
    // The link comes from the promotion record, so it is opened only when it passes as a store
    // link. The share is logged in either case.
    if (sdk::isStoreLink(m_ChosenAd.m_AndroidUrl))
        world().platform().OpenURL(m_ChosenAd.m_AndroidUrl);
    else
        spdlog::warn("cross-promotion: the link of '{}' is not a store link; nothing is opened",
                     m_ChosenAd.fileName);
    sdk::AppServices::logShare(m_ChosenAd.m_PackageID);
}

void CrossPromController::DisableCrossProm() {
    // Cancelling removes the pending call, and the flag makes ShowAd return at once if it is
    // called or scheduled again.
    m_Disabled = true;
    CancelInvoke("ShowAd");
}

bool CrossPromController::IsThisGameInstalled(const GameAd& ad) {
    std::string error;
    const bool yes = sdk::AppServices::launchIntentFor(ad.m_PackageID, error);
    if (!error.empty()) spdlog::warn("Exception {}", error);
    return yes;
}

// ---- showing the panel ----

// The choice repeats while it hits this game itself or, with two or more
// records, the game shown last; at most as many tries as there are records.
void CrossPromController::ShowAd() {
    if (m_Disabled || !m_OptionsAsset || m_OptionsAsset->m_PromoGamesList.empty()) return;
    CrossPromOptions& options = *m_OptionsAsset;
    const size_t tries = options.m_PromoGamesList.size();
    const std::string self = sdk::AppServices::appIdentifier();
    for (size_t t = 0; t < tries; ++t) {
        GameAd* ad = options.GetRandomAd(m_WeightedRandom);
        // Null here means that the list is empty or that no record has any weight, so more tries
        // would not help.
        if (!ad) return;
        // A record for this game itself uses up a try. Draws are independent, so the tries can run
        // out although another game is in the list.
        if (ad->m_PackageID == self) continue;
        if (!options.DoesImageExists(*ad) && !m_IsDownloading) {
            spdlog::info("cross-promotion: '{}' has no video yet; nothing is shown", ad->fileName);
            return;
        }
        // With games A and B and A shown last, drawing A twice uses both tries and shows nothing.
        // With a single record the rule is off, or it could be shown only once.
        if (hasShown_ && ad->m_PackageID == lastShownPackage_ && options.m_PromoGamesList.size() >= 2) continue;

        // A copy, because `ad` points into the list, while the buttons and Update need the record
        // for as long as the panel is open.
        m_ChosenAd = *ad;
        lastShownPackage_ = ad->m_PackageID;
        hasShown_ = true;
        if (m_AdPanel) m_AdPanel->SetActive(true);
        if (m_Title) m_Title->text = m_ChosenAd.m_Name;
        if (m_Description) m_Description->text = m_ChosenAd.m_Description;
        // A colour that cannot be parsed leaves the background as the previous promotion set it.
        if (auto c = parseHtmlColor(m_ChosenAd.m_Color); c && m_BgForColor) m_BgForColor->color = *c;
        showMedia(m_ChosenAd);
        spdlog::info("cross-promotion: showing '{}'", m_ChosenAd.fileName);
        if (Event_OnAdShow) Event_OnAdShow(m_ChosenAd);
        return;
    }
    spdlog::info("cross-promotion: no other game to show after {} tries", tries);
}

void CrossPromController::showMedia(const GameAd& ad) {
    // Must be cleared for each promotion, or Update would take the new clip for one already
    // started.
    videoStarted_ = false;
    ui::VideoImage* vi = videoImage();
    const auto file = m_OptionsAsset ? m_OptionsAsset->GetImagePath(ad) : std::filesystem::path();
    if (vi && m_OptionsAsset && m_OptionsAsset->DoesImageExists(ad)) {
        vi->player = std::make_shared<video::VideoPlayer>();
        vi->player->open(file.string());
        // m_video needs no check here: videoImage() returns non-null only when m_video is set.
        m_video->SetActive(true);
        if (m_Picture) m_Picture->gameObject().SetActive(false);
        return;  // Update plays it, or falls back to the picture when it fails
    }
    // Without this the previous promotion's clip would stay in place and Update would go on
    // playing it.
    if (vi) vi->player.reset();
    if (m_video) m_video->SetActive(false);
    showPicture(ad);
}

void CrossPromController::showPicture(const GameAd& ad) {
    if (!m_Picture) return;
    if (!m_OptionsAsset || !m_OptionsAsset->pictureExists(ad)) {
        // With neither clip nor picture the panel keeps its texts, and hiding the image prevents
        // the last promotion's picture from showing beside them.
        m_Picture->gameObject().SetActive(false);
        return;
    }
    std::string error;
    auto image = picture::load(m_OptionsAsset->picturePath(ad), error, picture::Limits{.maxSide = 640});
    if (!image) {
        spdlog::warn("cross-promotion: the picture of '{}' cannot be shown: {}", ad.fileName, error);
        m_Picture->gameObject().SetActive(false);
        return;
    }
    // The texture is referred to by name, so the image is stored under that name first; fileName
    // "moto" gives "mem:crossprom/moto".
    const std::string name = "mem:crossprom/" + ad.fileName;
    world().assets().putImage(name, std::move(image));
    m_Picture->texture = name;
    m_Picture->gameObject().SetActive(true);
}

// ---- keeping the files up to date ----

bool CrossPromController::IsUpdateTime() {
    prefs::PrefsStore& prefs = world().prefs();
    const std::string key(CrossPromStaticData::PLAYER_RREFS_UPDATE_VALUE);
    if (!prefs.HasKey(key)) return true;
    // A status other than 1 means that the last update did not finish or that a file failed, so
    // its time does not count.
    if (prefs.GetInt(CrossPromStaticData::PLAYER_PREFS_UPDATE_STATUS_VALUE, 0) != 1) return true;
    const std::string stored = prefs.GetString(key);
    const auto last = CrossPromStaticData::parseUtc(stored);
    if (!last) {
        // Only the first 40 characters are logged, since the stored text can be anything.
        spdlog::warn("cross-promotion: the last update time '{}' cannot be read; the update is due",
                     stored.substr(0, 40));
        return true;
    }
    const double seconds = std::difftime(CrossPromStaticData::now(), *last);
    // A clock that was set back would otherwise put off the next update until it had caught up.
    if (seconds < 0) {
        spdlog::info("cross-promotion: the last update lies in the future; the update is due");
        return true;
    }
    // Only full days count. With a frequency of 3, 255600 s (2 days 23 hours) gives 2 and is not
    // due, while 259200 s gives 3 and is.
    return static_cast<long long>(seconds / 86400.0) >= m_UpdateFrequency;
}

void CrossPromController::CheckForUpdates() {
    if (m_OfflineMode || !m_OptionsAsset) return;
    if (!IsUpdateTime()) {
        spdlog::info("cross-promotion: promotion files are up to date");
        return;
    }
    if (world().platform().internetReachability() == engine::Reachability::NotReachable) {
        spdlog::info("cross-promotion: no network; promotion files are not updated");
        return;
    }
    // DownloadVideos clears this flag at its end, so calls made while files are still arriving do
    // not start a second update.
    if (updateRunning_) return;
    updateRunning_ = true;
    StartCoroutine("UpdateVideos", UpdateVideos());
}

engine::Routine CrossPromController::UpdateVideos() {
    co_await engine::NextFrame{};
    _DownloadSuccess = 0;
    m_IsDownloading = true;
    StartCoroutine("DownloadVideos", DownloadVideos());
    prefs::PrefsStore& prefs = world().prefs();
    // The time stored is that of the start, not of the last file. If the game quits halfway, the
    // status is not yet 1 and IsUpdateTime reports the update as due again.
    prefs.SetString(CrossPromStaticData::PLAYER_RREFS_UPDATE_VALUE,
                    CrossPromStaticData::formatUtc(CrossPromStaticData::now()));
    prefs.SetInt(CrossPromStaticData::PLAYER_PREFS_UPDATE_STATUS_VALUE, _DownloadSuccess);
    m_IsDownloading = false;
}

namespace {
// Shared by downloadOne and its download callback, so that the callback still has somewhere valid
// to write if the routine has ended before it.
struct DownloadState {
    bool done = false;
    bool ok = false;
};
}  // namespace

// The caller awaits this routine, so the references stay valid throughout.
engine::Routine CrossPromController::downloadOne(const std::string& label, const std::string& url,
                                                  const std::string& file, std::uint64_t maxBytes, bool& ok) {
    // GetImagePath and picturePath return an empty path for a name they refuse.
    if (file.empty()) {
        spdlog::warn("cross-promotion: '{}': its file would lie outside CustomAds; not downloaded", label);
        ok = false;
        co_return;
    }
    if (!sdk::isWebUrl(url)) {
        // The address is cut to 100 characters and its control characters replaced, so that it
        // cannot break up the log line.
        std::string shown = url.substr(0, 100);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        spdlog::warn("cross-promotion: '{}' of '{}' is not an http(s) address; not downloaded", shown, label);
        ok = false;
        co_return;
    }
    sdk::HttpOptions o;
    // The callers pass 48u << 20, which is 50331648 bytes, for a video and 4u << 20, which is
    // 4194304, for a picture.
    o.maxBytes = maxBytes;
    o.connectTimeoutMs = 5000;
    o.timeoutMs = 180000;
    o.stallSeconds = 10;
    auto state = std::make_shared<DownloadState>();
    downloads().download(url, file, o, [state, file](sdk::HttpResponse& r) {
        state->ok = r.ok;
        state->done = true;
        if (r.ok)
            spdlog::info("cross-promotion: downloaded {} ({} bytes, {:.2f} s)", file, r.bytes, r.seconds);
        else
            spdlog::warn("cross-promotion: download of {} failed: {}", file, r.error);
    });
    // The frame's own `state` keeps it alive; the condition holds a plain
    // pointer (a capture that needs destroying inside a co_await's temporary
    // trips GCC 12).
    const DownloadState* st = state.get();
    co_await engine::WaitUntil{[st] { return st->done; }};
    ok = state->ok;
}

// Each record in list order, one file at a time. The stored status is 1 only
// once every file of every record has arrived whole.
engine::Routine CrossPromController::DownloadVideos() {
    bool all = true;
    // The count is fixed at the start; records added during the update wait for the next one.
    const size_t n = m_OptionsAsset ? m_OptionsAsset->m_PromoGamesList.size() : 0;
    for (size_t i = 0; i < n && m_OptionsAsset; ++i) {
        // A copy, because the routine is suspended during downloads and DeserializeList may then
        // grow the list, which would leave a reference dangling.
        const GameAd ad = m_OptionsAsset->m_PromoGamesList[i];
        // Arguments are named locals: GCC 12 mishandles temporaries inside a co_await.
        const std::string video = m_OptionsAsset->GetImagePath(ad).string();
        const std::string picture = m_OptionsAsset->picturePath(ad).string();
        bool ok = false;
        co_await downloadOne(ad.fileName, ad.m_ImageUrls, video, kMaxVideoBytes, ok);
        // The picture is fetched only after its video arrived, and `ok` then holds the picture's
        // result.
        if (ok && !ad.m_PictureUrl.empty()) co_await downloadOne(ad.fileName, ad.m_PictureUrl, picture, kMaxPictureBytes, ok);
        all = all && ok;
        // With three records the status goes 0, 0, 1 when all arrive. If the second fails, `all`
        // stays false and it is 0 to the end, although the third is still downloaded.
        _DownloadSuccess = all && i + 1 == n ? 1 : 0;
        world().prefs().SetInt(CrossPromStaticData::PLAYER_PREFS_UPDATE_STATUS_VALUE, _DownloadSuccess);
    }
    updateRunning_ = false;
}
