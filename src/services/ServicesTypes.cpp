#include "services/ServicesTypes.h"

#include "engine/Registry.h"
#include "services/AdManager.h"
#include "services/BannerStatus.h"
#include "services/IrsAdManager.h"

void registerServicesTypes(engine::Registry& reg) {
    // ---- advertising ----
    {
        using A = AdManager;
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
}
