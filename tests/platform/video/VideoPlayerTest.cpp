// The video player against clips made by the ffmpeg tool, and what the tool
// itself decodes from them. The clock is driven by update() with fixed steps;
// settle() waits for the worker, with a timeout that only catches a hang.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "platform/video/TestClips.h"
#include "support/LogCapture.h"
#include "video/VideoDecoder.h"
#include "video/VideoPlayer.h"

using testclips::clip;
using testclips::fs::path;
using State = video::VideoPlayer::State;

namespace {

const char* name(State s) {
    switch (s) {
        case State::Empty: return "Empty";
        case State::Opening: return "Opening";
        case State::Ready: return "Ready";
        case State::Playing: return "Playing";
        case State::Finished: return "Finished";
        case State::Failed: return "Failed";
    }
    return "?";
}

// Opens and waits for the poster.
void openReady(video::VideoPlayer& p, const path& file) {
    ASSERT_FALSE(file.empty()) << "ffmpeg could not make the test clip";
    p.open(file.string());
    ASSERT_TRUE(p.settle()) << "the worker never finished opening";
    ASSERT_EQ(p.state(), State::Ready) << p.error();
}

// Steps the clock by dt, waiting for the worker each time, until the player
// leaves Playing or `seconds` have passed.
void playFor(video::VideoPlayer& p, double seconds, double dt = 1.0 / 60) {
    for (double t = 0; t < seconds - 1e-9 && p.state() == State::Playing; t += dt) {
        p.update(dt);
        ASSERT_TRUE(p.settle()) << "the worker stalled at " << p.position() << " s";
    }
}

TEST(VideoPlayer, PosterIsTheFirstFrameAndStaysUntilPlay) {
    SKIP_WITHOUT_FFMPEG();
    const path file = clip("pattern.mp4", testclips::pattern(320, 240, 2));
    const auto refs = testclips::referenceFrames(file, 320, 240);
    ASSERT_EQ(refs.size(), 50u);

    video::VideoPlayer p;
    EXPECT_EQ(p.state(), State::Empty);
    p.open(file.string());
    EXPECT_EQ(p.state(), State::Opening);  // the caller is never held up
    EXPECT_EQ(p.serial(), 0u);
    EXPECT_TRUE(p.pixels().empty());
    ASSERT_TRUE(p.settle());
    ASSERT_EQ(p.state(), State::Ready) << p.error();
    EXPECT_EQ(p.width(), 320);
    EXPECT_EQ(p.height(), 240);
    EXPECT_NEAR(p.duration(), 2.0, 0.01);
    EXPECT_NE(p.serial(), 0u);
    ASSERT_EQ(p.pixels().size(), 320u * 240u * 4u);
    EXPECT_EQ(testclips::nearestFrame(refs, p.pixels()), 0);
    EXPECT_LT(testclips::meanDiff(refs[0], p.pixels()), 3.0) << "rows top first, colours as the tool decodes them";
    for (size_t i = 3; i < p.pixels().size(); i += 4) ASSERT_EQ(p.pixels()[i], 255) << "opaque";

    // Time passes without play(): the poster stays.
    const uint64_t serial = p.serial();
    for (int i = 0; i < 60; ++i) p.update(1.0 / 60);
    EXPECT_EQ(p.state(), State::Ready);
    EXPECT_EQ(p.serial(), serial);
    EXPECT_EQ(p.position(), 0.0);

    // Serials are not shared between players (a drawing cache keys on them).
    video::VideoPlayer q;
    openReady(q, file);
    EXPECT_NE(q.serial(), p.serial());
}

struct PlayCase {
    const char* name;
    std::string args;  // ffmpeg arguments making the clip
    int fps;
    double dt;          // the update step
    double videoLength; // seconds of picture
};
void PrintTo(const PlayCase& c, std::ostream* os) { *os << c.name; }

class VideoPlayThrough : public testing::TestWithParam<PlayCase> {};

// Each picture shown is the frame whose time the clock has reached (found by
// its colour among the frames the tool decodes), every step; the end of the
// picture moves to Finished, at its length.
TEST_P(VideoPlayThrough, ShowsTheFrameDueAndFinishesAtTheEnd) {
    SKIP_WITHOUT_FFMPEG();
    const PlayCase& c = GetParam();
    const path file = clip(std::string(c.name), c.args);
    const auto refs = testclips::referenceFrames(file, 160, 120);
    ASSERT_EQ(static_cast<int>(refs.size()), static_cast<int>(std::lround(c.videoLength * c.fps)));

    video::VideoPlayer p;
    openReady(p, file);
    p.play();
    EXPECT_EQ(p.state(), State::Playing);
    std::set<uint64_t> serials{p.serial()};
    double clock = 0;
    int steps = 0;
    while (p.state() == State::Playing && steps < 1000) {
        p.update(c.dt);
        ++steps;
        clock += c.dt;
        ASSERT_TRUE(p.settle()) << "the worker stalled at " << p.position() << " s";
        if (p.state() != State::Playing) break;
        EXPECT_NEAR(p.position(), clock, 1e-9);
        // The frame whose time has come; on a frame's boundary (within the
        // millisecond that Matroska rounds times to) the one before may still show.
        const int last = static_cast<int>(refs.size()) - 1;
        const int due = std::min(static_cast<int>(std::floor(clock * c.fps + 1e-6)), last);
        const int dueBefore = std::min(static_cast<int>(std::floor((clock - 0.001) * c.fps + 1e-6)), last);
        const int shown = testclips::nearestFrame(refs, p.pixels());
        ASSERT_TRUE(shown == due || shown == dueBefore) << "frame " << shown << " at " << clock << " s";
        serials.insert(p.serial());
    }
    ASSERT_EQ(p.state(), State::Finished) << name(p.state()) << " " << p.error();
    // It ends on the step that reaches the end of the last frame.
    EXPECT_GE(clock + 1e-9, c.videoLength);
    EXPECT_LT(clock, c.videoLength + c.dt);
    EXPECT_NEAR(p.position(), c.videoLength, 1e-6);
    EXPECT_EQ(testclips::nearestFrame(refs, p.pixels()), static_cast<int>(refs.size()) - 1) << "the last frame stays";
    if (c.dt < 1.0 / c.fps) {
        EXPECT_EQ(serials.size(), refs.size()) << "every frame was shown once";
    }
    const uint64_t last = p.serial();
    p.update(1.0);
    EXPECT_EQ(p.state(), State::Finished);
    EXPECT_EQ(p.serial(), last);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, VideoPlayThrough,
    testing::Values(PlayCase{"numbered.mp4", testclips::numbered(160, 120, 2), 25, 1.0 / 60, 2.0},
                    // Steps longer than a frame skip frames; longer than the
                    // queue ahead, the player catches up at once.
                    PlayCase{"numbered.mp4", testclips::numbered(160, 120, 2), 25, 0.1, 2.0},
                    PlayCase{"numbered.mp4", testclips::numbered(160, 120, 2), 25, 0.37, 2.0},
                    // A sound track (longer than the picture) is ignored.
                    PlayCase{"numbered-sound.mp4",
                             testclips::numberedInput(160, 120, 2) + " -f lavfi -i sine=frequency=440:duration=3 " +
                                 testclips::kH264 + " -c:a aac",
                             25, 1.0 / 60, 2.0},
                    // Matroska at 30 frames a second.
                    PlayCase{"numbered30.mkv", testclips::numbered(160, 120, 1.5, 30), 30, 1.0 / 60, 1.5}));

TEST(VideoPlayer, PauseHoldsTheClockAndStopGoesBackToThePoster) {
    SKIP_WITHOUT_FFMPEG();
    const path file = clip("numbered.mp4", testclips::numbered(160, 120, 2));
    const auto refs = testclips::referenceFrames(file, 160, 120);
    ASSERT_EQ(refs.size(), 50u);
    video::VideoPlayer p;
    openReady(p, file);
    const std::vector<uint8_t> poster = p.pixels();

    p.play();
    playFor(p, 0.5);
    EXPECT_EQ(testclips::nearestFrame(refs, p.pixels()), 12);
    p.pause();
    EXPECT_EQ(p.state(), State::Ready);
    const uint64_t held = p.serial();
    for (int i = 0; i < 30; ++i) p.update(1.0 / 60);
    EXPECT_NEAR(p.position(), 0.5, 1e-9);
    EXPECT_EQ(p.serial(), held);
    p.play();  // on from where it paused
    playFor(p, 0.25);
    EXPECT_NEAR(p.position(), 0.75, 1e-9);
    EXPECT_EQ(testclips::nearestFrame(refs, p.pixels()), 18);

    p.stop();
    EXPECT_EQ(p.state(), State::Ready);
    EXPECT_EQ(p.position(), 0.0);
    EXPECT_EQ(p.pixels(), poster);
    EXPECT_NE(p.serial(), held) << "the pixels changed back";
    for (int i = 0; i < 30; ++i) p.update(1.0 / 60);
    EXPECT_EQ(p.pixels(), poster) << "stopped, it stays on the poster";

    // Played again, it starts from the beginning, frame after frame.
    p.play();
    playFor(p, 0.2);
    EXPECT_EQ(testclips::nearestFrame(refs, p.pixels()), 5);

    // To the end, then play() once more: from the start again.
    playFor(p, 5);
    ASSERT_EQ(p.state(), State::Finished) << p.error();
    p.play();
    EXPECT_EQ(p.state(), State::Playing);
    EXPECT_EQ(p.position(), 0.0);
    EXPECT_EQ(p.pixels(), poster);
    playFor(p, 0.3);
    EXPECT_EQ(testclips::nearestFrame(refs, p.pixels()), 7);
    playFor(p, 5);
    EXPECT_EQ(p.state(), State::Finished);
    // And stop() from the end shows the poster.
    p.stop();
    EXPECT_EQ(p.state(), State::Ready);
    EXPECT_EQ(p.pixels(), poster);
}

TEST(VideoPlayer, PlayWhileOpeningStartsOnceReady) {
    SKIP_WITHOUT_FFMPEG();
    const path file = clip("numbered.mp4", testclips::numbered(160, 120, 2));
    ASSERT_FALSE(file.empty());
    video::VideoPlayer p;
    p.open(file.string());
    p.play();
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.state(), State::Playing);
    // pause() while opening takes the wish back.
    video::VideoPlayer q;
    q.open(file.string());
    q.play();
    q.pause();
    ASSERT_TRUE(q.settle());
    EXPECT_EQ(q.state(), State::Ready);
}

TEST(VideoPlayer, DecodesOnlyAFewFramesAhead) {
    SKIP_WITHOUT_FFMPEG();
    const path file = clip("long.mp4", testclips::numbered(160, 120, 12));
    video::VideoPlayer p;
    openReady(p, file);
    // A 300-frame clip: the worker fills its queue and stops there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (p.framesAhead() < video::VideoPlayer::kFramesAhead && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(p.framesAhead(), video::VideoPlayer::kFramesAhead);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room to run away, if it could
    EXPECT_EQ(p.framesAhead(), video::VideoPlayer::kFramesAhead);
    p.play();
    playFor(p, 3.0, 0.25);
    EXPECT_LE(p.framesAhead(), video::VideoPlayer::kFramesAhead);
}

struct SizeCase {
    int w, h;
    int shownW, shownH;
};

TEST(VideoPlayer, LargePicturesAreScaledDownToTheCap) {
    SKIP_WITHOUT_FFMPEG();
    static_assert(video::VideoDecoder::kMaxSide == 640);
    const SizeCase cases[] = {{1920, 1080, 640, 360}, {720, 1280, 360, 640}, {320, 240, 320, 240}, {640, 640, 640, 640}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const path file = clip("size" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".mp4",
                               testclips::pattern(c.w, c.h, 0.2));
        video::VideoPlayer p;
        openReady(p, file);
        EXPECT_EQ(p.width(), c.shownW);
        EXPECT_EQ(p.height(), c.shownH);
        ASSERT_EQ(p.pixels().size(), static_cast<size_t>(c.shownW) * c.shownH * 4);
        const auto refs = testclips::referenceFrames(file, c.shownW, c.shownH);
        ASSERT_FALSE(refs.empty());
        EXPECT_LT(testclips::meanDiff(refs[0], p.pixels()), 4.0) << "the whole picture, scaled";
    }
}

struct BadCase {
    const char* name;
    std::function<path(const path& dir)> make;
    const char* reason;  // part of the error
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> clipBytes(const char* name, const std::string& args) {
    const path file = clip(name, args);
    return file.empty() ? std::vector<uint8_t>() : testclips::readBytes(file);
}

path writeFile(const path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    testclips::writeBytes(dir / name, bytes);
    return dir / name;
}

std::vector<uint8_t> head(std::vector<uint8_t> b, size_t n) {
    b.resize(std::min(n, b.size()));
    return b;
}

const BadCase kBadFiles[] = {
    {"missing", [](const path& d) { return d / "nothing-here.mp4"; }, "no such file"},
    {"zero bytes", [](const path& d) { return writeFile(d, "empty.mp4", {}); }, "empty"},
    {"a folder", [](const path& d) { std::filesystem::create_directories(d / "folder.mp4"); return d / "folder.mp4"; },
     "not a regular file"},
    {"a pipe", [](const path& d) { ::mkfifo((d / "pipe.mp4").c_str(), 0600); return d / "pipe.mp4"; },
     "not a regular file"},
    {"a URL", [](const path&) { return path("http://127.0.0.1:9/promo.mp4"); }, "no such file"},
    {"first kilobyte of a clip",
     [](const path& d) { return writeFile(d, "kb.mp4", head(clipBytes("pattern.mp4", testclips::pattern(320, 240, 2)), 1024)); },
     "not a video file"},
    {"first half, index at the end",
     [](const path& d) {
         auto b = clipBytes("pattern.mp4", testclips::pattern(320, 240, 2));
         return writeFile(d, "half.mp4", head(b, b.size() / 2));
     },
     "not a video file"},
    {"first fifth, index in front",
     [](const path& d) {
         auto b = clipBytes("faststart.mp4", testclips::pattern(320, 240, 2) + " -movflags +faststart");
         return writeFile(d, "fifth.mp4", head(b, b.size() / 5));
     },
     "cut short"},
    {"random bytes",
     [](const path& d) {
         std::mt19937 rng(7);
         std::vector<uint8_t> b(64 * 1024);
         for (auto& x : b) x = static_cast<uint8_t>(rng());
         return writeFile(d, "noise.mp4", b);
     },
     "not a video file"},
    {"text",
     [](const path& d) {
         const std::string s = "<html><body>404 Not Found</body></html>\n";
         return writeFile(d, "page.mp4", std::vector<uint8_t>(s.begin(), s.end()));
     },
     "not a video file"},
    {"a picture", [](const path& d) {
         testclips::ffmpeg("-f lavfi -i testsrc=size=64x64 -frames:v 1 -f image2 -c:v png", d / "picture.mp4");
         return d / "picture.mp4";
     },
     "not a video file"},
    {"sound only",
     [](const path&) { return clip("sound.m4a", "-f lavfi -i sine=frequency=440:duration=1 -c:a aac"); },
     "no video stream"},
};

class VideoBadFile : public testing::TestWithParam<BadCase> {};

TEST_P(VideoBadFile, FailsWithAReasonAndALogLine) {
    SKIP_WITHOUT_FFMPEG();
    const BadCase& c = GetParam();
    testsupport::LogCapture log;
    const path dir = testclips::clipDir() / "bad";
    std::filesystem::create_directories(dir);
    const path file = c.make(dir);
    {
        video::VideoPlayer p;
        p.open(file.string());
        ASSERT_TRUE(p.settle()) << "opening hung";
        if (p.state() == State::Ready) {  // what there is plays, then the cut shows
            p.play();
            playFor(p, 10);
        }
        ASSERT_EQ(p.state(), State::Failed) << name(p.state());
        EXPECT_NE(p.error().find(c.reason), std::string::npos) << p.error();
        EXPECT_TRUE(log.has(spdlog::level::warn, std::vector<std::string>{file.string(), p.error()}));
        // Calls on a failed player do nothing.
        p.play();
        p.stop();
        p.update(1);
        EXPECT_EQ(p.state(), State::Failed);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, VideoBadFile, testing::ValuesIn(kBadFiles), [](const auto& info) {
    std::string s = info.param.name;
    for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return s;
});

// Damage anywhere in a clip (its index, its picture data) ends in Finished or
// Failed: never a crash, a hang or a read out of bounds.
TEST(VideoPlayer, DamagedClipsEndCleanly) {
    SKIP_WITHOUT_FFMPEG();
    const auto good = clipBytes("pattern.mp4", testclips::pattern(320, 240, 2));
    ASSERT_FALSE(good.empty());
    const path dir = testclips::clipDir() / "damaged";
    std::filesystem::create_directories(dir);
    std::mt19937 rng(11);
    int failed = 0, finished = 0;
    for (int i = 0; i < 40; ++i) {
        std::vector<uint8_t> b = good;
        // A few runs of garbage at random places.
        for (int k = 0; k < 1 + i % 4; ++k) {
            const size_t at = rng() % b.size(), len = 1 + rng() % 256;
            for (size_t j = at; j < std::min(b.size(), at + len); ++j) b[j] = static_cast<uint8_t>(rng());
        }
        const path file = writeFile(dir, "damaged" + std::to_string(i) + ".mp4", b);
        video::VideoPlayer p;
        p.open(file.string());
        ASSERT_TRUE(p.settle()) << file;
        if (p.state() == State::Ready) {
            p.play();
            playFor(p, 30, 0.1);
        }
        ASSERT_TRUE(p.state() == State::Finished || p.state() == State::Failed) << file << ": " << name(p.state());
        if (p.state() == State::Failed) {
            EXPECT_FALSE(p.error().empty());
        }
        (p.state() == State::Failed ? failed : finished)++;
    }
    RecordProperty("failed", failed);
    RecordProperty("finished", finished);
}

// The worker is stopped and joined whatever it is doing; the sanitizer build
// catches what a late worker would touch.
TEST(VideoPlayer, DestroyingOrReopeningMidDecodeJoinsCleanly) {
    SKIP_WITHOUT_FFMPEG();
    const path big = clip("big.mp4", testclips::pattern(1280, 720, 3));
    const path small = clip("numbered.mp4", testclips::numbered(160, 120, 2));
    ASSERT_FALSE(big.empty());
    ASSERT_FALSE(small.empty());
    for (int i = 0; i < 6; ++i) {
        auto p = std::make_unique<video::VideoPlayer>();
        p->open(big.string());  // destroyed while opening
    }
    for (int i = 0; i < 6; ++i) {
        auto p = std::make_unique<video::VideoPlayer>();
        p->open(big.string());
        ASSERT_TRUE(p->settle());
        p->play();
        for (int k = 0; k < i * 3; ++k) p->update(0.05);  // the queue refills as it is destroyed
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 5));
    }
    // Another file while one plays: the old worker goes, the new file shows.
    video::VideoPlayer p;
    openReady(p, big);
    p.play();
    p.update(0.5);
    p.open(small.string());
    EXPECT_EQ(p.state(), State::Opening);
    EXPECT_EQ(p.serial(), 0u);
    ASSERT_TRUE(p.settle());
    ASSERT_EQ(p.state(), State::Ready);
    EXPECT_EQ(p.width(), 160);
    // And back to a failing one.
    p.open((testclips::clipDir() / "missing.mp4").string());
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(p.state(), State::Failed);
    EXPECT_TRUE(p.pixels().empty());
}

}  // namespace
