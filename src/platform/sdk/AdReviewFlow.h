#pragma once
// The store's in-app review flow as the game sees it: ask for the review
// information (the answer comes on a later frame, never inside the call),
// then launch the review with it. On the desktop there is no store sheet:
// launching logs and records the request.
//
// Setting: STUNTBIKE_REVIEW_FAILS=1 makes every request answer with an error.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace sdk {

struct ReviewInfo {
    int id = 0;
};

class AdReviewFlow {
public:
    using Done = std::function<void(bool ok, const ReviewInfo& info, const std::string& error)>;

    explicit AdReviewFlow(engine::World& world);

    void requestReviewInfo(Done done);
    void launchReview(const ReviewInfo& info);
    // Main thread, once a frame: answers the requests of earlier frames.
    void update();

    bool failRequests = false;
    int requests = 0, launches = 0;

private:
    engine::World& world_;
    struct Pending {
        uint64_t frame;
        Done done;
    };
    std::vector<Pending> pending_;
    int nextId_ = 1;
};

}  // namespace sdk
