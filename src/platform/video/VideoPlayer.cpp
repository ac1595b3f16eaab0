#include "video/VideoPlayer.h"

// Placeholder until the decoder lands: every file fails to open, so callers
// fall back to their video-less path.
namespace video {

struct VideoPlayer::Impl {
    State state = State::Empty;
    std::string error;
    std::vector<uint8_t> pixels;
};

VideoPlayer::VideoPlayer() : impl_(std::make_unique<Impl>()) {}
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::open(const std::string&) {
    impl_->state = State::Failed;
    impl_->error = "this build cannot decode videos";
}
void VideoPlayer::play() {}
void VideoPlayer::pause() {}
void VideoPlayer::stop() {}
void VideoPlayer::update(double) {}
VideoPlayer::State VideoPlayer::state() const { return impl_->state; }
const std::string& VideoPlayer::error() const { return impl_->error; }
double VideoPlayer::duration() const { return 0; }
double VideoPlayer::position() const { return 0; }
int VideoPlayer::width() const { return 0; }
int VideoPlayer::height() const { return 0; }
const std::vector<uint8_t>& VideoPlayer::pixels() const { return impl_->pixels; }
uint64_t VideoPlayer::serial() const { return 0; }

}  // namespace video
