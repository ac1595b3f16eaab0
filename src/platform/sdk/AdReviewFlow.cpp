/*
 * Answers review requests one frame or more after they were made: requestReviewInfo queues the
 * callback with its frame, and update calls those from earlier frames with a fresh id or an error.
 */
#include "sdk/AdReviewFlow.h"

#include <cstdlib>
#include <string_view>

#include <spdlog/spdlog.h>

#include "engine/World.h"

namespace sdk {

AdReviewFlow::AdReviewFlow(engine::World& world) : world_(world) {
    // Only the exact value 1 turns failures on; with anything else failRequests keeps its default.
    if (const char* v = std::getenv("STUNTBIKE_REVIEW_FAILS"); v && std::string_view(v) == "1") failRequests = true;
}

void AdReviewFlow::requestReviewInfo(Done done) {
    ++requests;
    pending_.push_back({world_.time().frameCount, std::move(done)});
}

void AdReviewFlow::launchReview(const ReviewInfo& info) {
    ++launches;
    spdlog::info("review: the store's review flow launched (request {})", info.id);
}

void AdReviewFlow::update() {
    const uint64_t f = world_.time().frameCount;
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->frame < f) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // The due requests have left pending_ by now, so a callback may ask again without disturbing a
    // loop over it.
    for (auto& p : due) {
        if (failRequests) p.done(false, ReviewInfo{}, "the review service is not available");
        else p.done(true, ReviewInfo{nextId_++}, "");
    }
}

}  // namespace sdk
