#pragma once
// The cross-promotion panel: shown at random intervals over the game with a
// promoted game's name, description, colour and video (its picture, or just
// the title, when the video cannot play), a button to its store page and a
// close button. It also keeps the promotion files up to date: every
// `m_UpdateFrequency` days, or after an update that did not fully succeed,
// it downloads each record's video (and picture) into CustomAds.
//
// One persistent copy; a later copy's whole object goes at the end of the frame.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "services/GameAd.h"

namespace engine {
class GameObject;
}
namespace ui {
class Image;
class RawImage;
class RectTransform;
class Text;
class VideoImage;
}  // namespace ui
namespace sdk {
class HttpWorker;
struct HttpOptions;
}  // namespace sdk
class CrossPromOptions;

class CrossPromController : public engine::Component {
public:
    // Downloads larger than this are refused.
    static constexpr std::uint64_t kMaxVideoBytes = 48u << 20;
    static constexpr std::uint64_t kMaxPictureBytes = 4u << 20;

    static engine::Ref<CrossPromController> instance;

    bool m_Disabled = false;
    bool m_DisableAutoAdShow = false;
    bool m_OfflineMode = false;
    bool m_WeightedRandom = true;
    bool m_FilterInstalledGames = true;
    engine::Ref<CrossPromOptions> m_OptionsAsset;
    engine::Vec2 m_TimerDurationRange{180.f, 300.f};
    int m_UpdateFrequency = 3;  // days
    engine::Ref<engine::GameObject> m_AdPanel;
    engine::Ref<ui::Text> m_Title;
    engine::Ref<ui::Text> m_Description;
    engine::Ref<ui::Image> m_BgForColor;
    engine::Ref<engine::GameObject> m_video;    // carries the ui::VideoImage the clip plays in
    engine::Ref<ui::RawImage> m_Picture;        // shown instead when the clip cannot play
    GameAd m_ChosenAd;
    bool m_IsDownloading = false;
    bool IsAdDownloed = false;  // not read
    std::function<void(const GameAd&)> Event_OnAdShow;
    std::function<void(const GameAd&)> Event_OnAdDownload;
    std::function<void(const GameAd&)> Event_OnAdQuit;
    int _DownloadSuccess = 0;
    engine::Ref<ui::RectTransform> adPosition;

    CrossPromController();
    ~CrossPromController() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void InvokeNewAd();
    void OnQuitClick();
    void OnDownloadClick();
    void ShowAd();
    void CheckForUpdates();
    bool IsUpdateTime();
    bool IsThisGameInstalled(const GameAd& ad);
    void DisableCrossProm();

    // The update of the promotion files (started by CheckForUpdates).
    engine::Routine UpdateVideos();
    engine::Routine DownloadVideos();
    bool updateRunning() const { return updateRunning_; }

    sdk::HttpWorker& downloads();
    bool panelShown() const;
    ui::VideoImage* videoImage() const;

private:
    void developmentSettings();
    // One file: true when it arrived whole.
    engine::Routine downloadOne(const std::string& label, const std::string& url, const std::string& file,
                                std::uint64_t maxBytes, bool& ok);
    void showMedia(const GameAd& ad);
    void showPicture(const GameAd& ad);

    std::unique_ptr<sdk::HttpWorker> http_;
    std::string lastShownPackage_;
    bool hasShown_ = false;
    bool updateRunning_ = false;
    bool videoStarted_ = false;
};
