/*
 * Drives an ad card from frame to frame. Update advances the card's unscaled clock, takes a
 * rewarded card from waiting for its video to either playing it or counting down, and then refresh
 * copies that state to the buttons, labels and progress bar. The two ways exclude each other, and
 * both end by setting completed. Close and OnDestroy share the closed flag, so the SDK hears of an
 * end once. A banner skips the work in Update and reports its clicks through Open.
 */
#include "sdk/AdCardView.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "sdk/AdCardSdk.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "video/VideoPlayer.h"

namespace sdk {

namespace {

void setActive(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get(); g && g->activeSelf() != on) g->SetActive(on);
}

void setText(const engine::Ref<engine::GameObject>& go, const std::string& s) {
    if (engine::GameObject* g = go.get())
        if (auto* t = g->GetComponent<ui::Text>()) t->text = s;
}

}  // namespace

// Until the countdown starts the full time is returned. A countdown of 5 that started at shownFor
// 3 has 5 - (4.5 - 3) = 3.5 seconds left at shownFor 4.5.
double AdCardView::countdownLeft() const {
    if (kind != CardKind::Rewarded) return 0;
    if (videoMode && player) return std::max(0.0, player->duration() - player->position());
    if (!countdownStarted_) return countdown;
    return std::max(0.0, countdown - (shownFor - countdownStart_));
}

// A rewarded card can be closed before its end too; completed is then still false.
bool AdCardView::closable() const { return kind == CardKind::Rewarded || shownFor >= closeDelay; }

void AdCardView::Close() {
    if (closed || !closable()) return;
    // Set before the SDK is told, so a later OnDestroy finds the card closed and does not report
    // it again.
    closed = true;
    if (player) player->stop();
    if (sdk) sdk->cardClosed(*this);
}

void AdCardView::Open() {
    if (sdk && kind == CardKind::Banner) sdk->bannerClicked();
    else if (sdk) sdk->cardClicked(*this);
}

void AdCardView::Update() {
    if (kind == CardKind::Banner || closed) return;
    shownFor += world().time().unscaledDeltaTime;
    if (kind == CardKind::Rewarded && !completed) {
        using S = video::VideoPlayer::State;
        // While the video opens nothing draws it yet: the card moves it on.
        if (player && !videoMode) player->update(world().time().unscaledDeltaTime);
        // A card without a player counts as failed, so its countdown starts on the first update.
        const S st = player ? player->state() : S::Failed;
        if (st == S::Ready && !videoMode && !countdownStarted_) {
            videoMode = true;
            player->play();
        } else if (!videoMode && !countdownStarted_ &&
                   (st == S::Failed || st == S::Empty || shownFor >= videoOpenLimit)) {
            // No playable video: the card counts down instead.
            if (player && st == S::Failed) spdlog::info("ads: promotion video not playable ({}); countdown card", player->error());
            // From here on a video that gets ready late is ignored. The start time is kept because
            // shownFor already includes the wait for the video.
            countdownStarted_ = true;
            countdownStart_ = shownFor;
        }
        // A video that fails while playing completes the card just as a finished one does.
        if (videoMode && (st == S::Finished || st == S::Failed)) completed = true;
        if (countdownStarted_ && countdownLeft() <= 0) completed = true;
    }
    refresh();
}

void AdCardView::refresh() {
    if (kind == CardKind::Interstitial) {
        const bool can = closable();
        setActive(closeButton, can);
        setActive(closeHint, !can);
        if (!can) {
            // Rounded up: with a delay of 3 and 1.2 seconds shown, 1.8 is left and the hint says
            // 2.
            const int left = static_cast<int>(std::ceil(closeDelay - shownFor));
            setText(closeHint, "Close in " + std::to_string(std::max(left, 1)));
        }
        return;
    }
    setActive(videoObject, videoMode);
    setActive(cardPanel, !videoMode);
    setActive(closeButton, !completed);
    setActive(continueButton, completed);
    // The small offset keeps rounding noise from showing a second too many: 3.0000004 left gives
    // 3, not 4.
    const int left = static_cast<int>(std::ceil(countdownLeft() - 1e-6));
    if (completed) {
        setText(topLabel, "Reward earned");
        if (engine::GameObject* n = countdownText.get())
            if (engine::Transform* ring = n->transform().parent()) setActive(&ring->gameObject(), false);
        setText(subtitle, "Thanks for watching! Continue to get your reward");
    } else {
        setText(topLabel, "Reward in " + std::to_string(left) + " s");
        setText(countdownText, std::to_string(left));
    }
    if (engine::GameObject* p = progress.get())
        if (auto* img = p->GetComponent<ui::Image>()) {
            // The lower bound keeps the division below from dividing by zero when a duration is 0.
            const double total = videoMode && player ? std::max(player->duration(), 0.01) : std::max(countdown, 0.01);
            img->fillAmount = static_cast<float>(std::clamp(1.0 - countdownLeft() / total, 0.0, 1.0));
        }
}

void AdCardView::OnDestroy() {
    // Removed by someone else while shown: it counts as closed, no reward.
    if (!closed && sdk && kind != CardKind::Banner) {
        closed = true;
        // Cleared before the SDK sees the card, even if the countdown had already ended.
        completed = false;
        sdk->cardClosed(*this);
    }
}

}  // namespace sdk
