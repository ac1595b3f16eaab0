/*
 * Binds the service components to the engine's registry under text names, each with the fields and
 * operations that can be reached by name. registerServicesTypes adds the advertising types and
 * then calls registerCrossPromTypes for the rest. The strings are separate from the C++
 * identifiers, so renaming a member does not rename its entry, and data that uses a string depends
 * on it staying the same.
 */
#include "services/ServicesTypes.h"

#include "engine/Registry.h"

#include "services/AdManager.h"
#include "services/BannerStatus.h"
#include "services/CrossPromController.h"
#include "services/CrossPromOptions.h"
#include "services/CrosspromoCallBacks.h"
#include "services/CustomVostrel.h"
#include "services/IrsAdManager.h"
#include "services/ShowToast.h"
#include "services/VostrelAdScript.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

void registerServicesTypes(engine::Registry& reg) {
    // ---- advertising ----
    {
        using A = AdManager;
        // The name "OpenReviewPrompt" is bound to the method OpenReviewPromptAt, so the two
        // differ; the other names here match their members.
        reg.add<A>("AdManager")
            .field("appKey", &A::appKey)
            .field("intervalTime", &A::intervalTime)
            .op("Inter", &A::Inter)
            .op("ConfirmInter", &A::ConfirmInter)
            .op("ResetTimer", &A::ResetTimer)
            .op("Reward", &A::Reward)
            .op("ShowBanner", &A::ShowBanner)
            .op("HideBanner", &A::HideBanner)
            .op("OpenReviewPrompt", &A::OpenReviewPromptAt);
        using I = IrsAdManager;
        // Only the retry timings are registered as fields. AppKey and RewardType are not, so they
        // have to be set from code; the registered appKey field belongs to AdManager.
        reg.add<I>("IrsAdManager")
            .field("retryFirstSeconds", &I::retryFirstSeconds)
            .field("retryMaxSeconds", &I::retryMaxSeconds)
            .op("ShowInst", &I::ShowInst)
            .op("ShowVideoAds", &I::ShowVideoAds)
            .op("Show", &I::Show)
            .op("HideBanner", &I::HideBanner)
            .op("DestroyBanner", &I::DestroyBanner);
        using B = BannerStatus;
        reg.add<B>("BannerStatus")
            .field("BannerShown", &B::BannerShown)
            .field("uiCamera", &B::uiCamera)
            .op("SetBanner", &B::SetBanner);
    }
    // This call already covers the cross-promotion block, so a caller of this function that also
    // called registerCrossPromTypes would add those types twice.
    registerCrossPromTypes(reg);
}

// ---- cross-promotion ----
void registerCrossPromTypes(engine::Registry& reg) {
    // The promotion list itself is not registered: records come in at run time through
    // DeserializeList.
    reg.add<CrossPromOptions>("CrossPromOptions")
        .field("m_ExportPath", &CrossPromOptions::m_ExportPath);
    reg.add<VostrelAdScript>("VostrelAdScript")
        .field("nativeName", &VostrelAdScript::nativeName)
        .field("m_option", &VostrelAdScript::m_option)
        .field("uri", &VostrelAdScript::uri);
    using C = CrossPromController;
    // m_OptionsAsset links the controller to its promotion list; while it is unset, pickPromoCard
    // finds no card. InvokeNewAd and OnQuitClick are also what the CrosspromoCallBacks operations
    // end up calling.
    reg.add<C>("CrossPromController")
        .field("m_Disabled", &C::m_Disabled)
        .field("m_DisableAutoAdShow", &C::m_DisableAutoAdShow)
        .field("m_OfflineMode", &C::m_OfflineMode)
        .field("m_WeightedRandom", &C::m_WeightedRandom)
        .field("m_FilterInstalledGames", &C::m_FilterInstalledGames)
        .field("m_OptionsAsset", &C::m_OptionsAsset)
        .field("m_TimerDurationRange", &C::m_TimerDurationRange)
        .field("m_UpdateFrequency", &C::m_UpdateFrequency)
        .field("m_AdPanel", &C::m_AdPanel)
        .field("m_Title", &C::m_Title)
        .field("m_Description", &C::m_Description)
        .field("m_BgForColor", &C::m_BgForColor)
        .field("m_video", &C::m_video)
        .field("m_Picture", &C::m_Picture)
        .op("InvokeNewAd", &C::InvokeNewAd)
        .op("OnQuitClick", &C::OnQuitClick)
        .op("OnDownloadClick", &C::OnDownloadClick)
        .op("ShowAd", &C::ShowAd)
        .op("CheckForUpdates", &C::CheckForUpdates)
        .op("DisableCrossProm", &C::DisableCrossProm);
    reg.add<CrosspromoCallBacks>("CrosspromoCallBacks")
        .op("LoadAd", &CrosspromoCallBacks::LoadAd)
        .op("DestroyAd", &CrosspromoCallBacks::DestroyAd);
    // Registered by name alone: it has no settings and does its work from Start and OnDestroy.
    reg.add<CustomVostrel>("CustomVostrel");
    // The three references may be left unset, since ToastView tests each one before using it.
    reg.add<ToastView>("ToastView")
        .field("box", &ToastView::box)
        .field("label", &ToastView::label)
        .field("group", &ToastView::group);
}
