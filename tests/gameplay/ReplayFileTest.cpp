// The replay file: what is written is read back bit for bit; anything cut,
// damaged or foreign is refused with a reason; the best run of a course and
// bike is only ever replaced by a faster completed one; and a replay this
// game would not ride the same is refused before it is played.
#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include <sstream>

#include <glm/gtc/quaternion.hpp>

#include "engine/Assets.h"
#include "gameplay/BestRuns.h"
#include "gameplay/ReplayFile.h"
#include "gameplay/ReplayPlayer.h"
#include "testing/Harness.h"

namespace {

namespace fs = std::filesystem;
using replay::Replay;

// A made-up ride of course 3 on bike 1, which is why the best run tests below look under (3, 1).
// Its two hashes are invented, so a test that checks it against the real assets has to put real
// ones in first. The level time is the one parameter because best runs are compared by it.
Replay sample(float levelTime = 42.5f) {
    Replay r;
    r.header.gameVersion = replay::gameVersion();
    r.header.course = 3;
    r.header.bike = 1;
    r.header.costume = 2;
    r.header.courseFile = "courses/course4.json";
    r.header.courseHash = 0x1234567890abcdefull;
    r.header.bikeFile = "templates/bikes/bike1.json";
    r.header.bikeHash = 0xfedcba0987654321ull;
    r.header.tutorial = true;
    r.header.clock = {12.25, 13.5, 12.24, 0.0133, 777, 1.f};
    // 300 equal frames and one odd one: 301 frames in two runs.
    r.frames.assign(300, 1.f / 60.f);
    r.frames.push_back(0.0171f);
    for (int i = 0; i < 250; ++i) {
        replay::StepInput s;
        s.throttle = i < 100 ? 1.f : 0.f;
        // The ramp gives each step from 121 to 139 its own steer value, the worst case for packing
        // equal inputs together. With the other switches the 250 steps fall into 27 runs: 4 before
        // the ramp's values, 19 in it and 4 after.
        s.steer = i < 120 ? 0.f : i < 140 ? 0.0667f * static_cast<float>(i - 120) : -1.f;
        s.handbrake = i > 240 ? 1.f : 0.f;
        s.nitro = i > 50 && i < 60;
        s.brake = i == 200 ? 0.5f : 0.f;
        r.steps.push_back(s);
    }
    r.events = {{0, replay::Event::Start, replay::Phase::AfterFrame},
                {40, replay::Event::Pause, replay::Phase::AfterRunUpdate},
                {90, replay::Event::Resume, replay::Phase::AfterFrame},
                {300, replay::Event::SkipFireworks, replay::Phase::BeforeRunUpdate}};
    // One pose for every poseEvery steps, from step 0. The rotation is not of unit length (its
    // squares add up to 0.91), so a codec that normalised it would fail the bit for bit check.
    for (int i = 0; i < 250; i += r.header.poseEvery)
        r.poses.push_back({{0.5f * static_cast<float>(i), 1.f, -2.f}, {0.9f, 0.1f, 0.3f, 0.f}});
    // Standing and running stretches of the level clock in turn, counted in steps and beginning
    // with standing: 0 + 180 + 30 + 40 makes the 250 steps above.
    r.clockRuns = {0, 180, 30, 40};
    r.passages = {{0, 60, 1.2f}, {3, 201, 3.75f}};
    r.result.outcome = replay::Outcome::Completed;
    r.result.levelTime = levelTime;
    r.result.checkpoints = 3;
    r.result.timeBonus = 350;
    r.result.totalBonus = 900;
    return r;
}

// Floats are compared by their bits, because == takes 0.0 and -0.0 for the same. The ASSERTs on
// the sizes keep the loops within both vectors, but a failed one leaves only this helper, and the
// calling test goes on.
void expectEqual(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.header.gameVersion, b.header.gameVersion);
    EXPECT_EQ(a.header.course, b.header.course);
    EXPECT_EQ(a.header.bike, b.header.bike);
    EXPECT_EQ(a.header.costume, b.header.costume);
    EXPECT_EQ(a.header.courseFile, b.header.courseFile);
    EXPECT_EQ(a.header.courseHash, b.header.courseHash);
    EXPECT_EQ(a.header.bikeFile, b.header.bikeFile);
    EXPECT_EQ(a.header.bikeHash, b.header.bikeHash);
    EXPECT_EQ(a.header.tutorial, b.header.tutorial);
    EXPECT_EQ(std::bit_cast<uint64_t>(a.header.clock.stepRemainder), std::bit_cast<uint64_t>(b.header.clock.stepRemainder));
    EXPECT_EQ(a.header.clock.frameCount, b.header.clock.frameCount);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i) EXPECT_EQ(std::bit_cast<uint32_t>(a.frames[i]), std::bit_cast<uint32_t>(b.frames[i]));
    ASSERT_EQ(a.steps.size(), b.steps.size());
    for (size_t i = 0; i < a.steps.size(); ++i) EXPECT_TRUE(a.steps[i].same(b.steps[i])) << "step " << i;
    EXPECT_EQ(a.events, b.events);
    ASSERT_EQ(a.poses.size(), b.poses.size());
    for (size_t i = 0; i < a.poses.size(); ++i) EXPECT_TRUE(a.poses[i].same(b.poses[i])) << "pose " << i;
    EXPECT_EQ(a.clockRuns, b.clockRuns);
    EXPECT_EQ(a.passages, b.passages);
    EXPECT_EQ(a.result.outcome, b.result.outcome);
    EXPECT_EQ(std::bit_cast<uint32_t>(a.result.levelTime), std::bit_cast<uint32_t>(b.result.levelTime));
    EXPECT_EQ(a.result.checkpoints, b.result.checkpoints);
    EXPECT_EQ(a.result.totalBonus, b.result.totalBonus);
}

TEST(ReplayFile, WhatIsWrittenIsReadBackBitForBitAndRunsOfTheSameInputsTakeFewBytes) {
    const Replay r = sample();
    const std::vector<uint8_t> bytes = replay::encode(r);
    std::string why;
    const auto back = replay::decode(bytes, why);
    ASSERT_TRUE(back.has_value()) << why;
    expectEqual(r, *back);
    // 301 frames in two runs, 250 steps in a few dozen runs: the poses are most of it.
    EXPECT_LT(bytes.size(), 200 + r.poses.size() * 28 + 40 * 8) << bytes.size();
}

TEST(ReplayFile, AGhostsPoseBlendsTheKeptPosesAroundItsStep) {
    Replay r = sample();
    r.header.poseEvery = 10;
    // Pose 0 belongs to step 0 and pose 1 to step 10, a quarter turn about the vertical away.
    r.poses = {{{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f, 0.f}}, {{10.f, 2.f, 0.f}, glm::angleAxis(glm::radians(90.f), engine::Vec3(0, 1, 0))}};
    struct Case {
        double step;
        engine::Vec3 position;
        float yawDegrees;
    };
    // Step 5 is half way, so it gets half the move and half the turn: (5, 1, 0) and 45 degrees.
    // Steps before the first pose or after the last, here -5 and 400, hold the pose at that end.
    for (const Case& c : {Case{-5, {0, 0, 0}, 0}, Case{0, {0, 0, 0}, 0}, Case{5, {5, 1, 0}, 45},
                          Case{10, {10, 2, 0}, 90}, Case{400, {10, 2, 0}, 90}}) {
        const replay::Pose p = replay::poseAt(r, c.step);
        EXPECT_NEAR(glm::distance(p.position, c.position), 0.f, 1e-5f) << c.step;
        EXPECT_NEAR(glm::degrees(glm::angle(p.rotation)), c.yawDegrees, 1e-3f) << c.step;
    }
    // A replay without poses gives the default pose and must not index the empty list.
    EXPECT_TRUE(replay::poseAt(Replay{}, 3).same(replay::Pose{}));
}

TEST(ReplayFile, ACutDamagedOrForeignFileIsRefusedWithAReason) {
    const std::vector<uint8_t> good = replay::encode(sample());
    std::string why;
    // Every cut, from nothing to one byte short.
    for (size_t n = 0; n < good.size(); ++n) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(replay::decode(cut, why).has_value()) << "cut to " << n;
        EXPECT_FALSE(why.empty());
    }
    // Every single flipped bit.
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
        // i % 8 picks the bit, so the position moves along with the byte: bit 0 in byte 0, bit 1
        // in byte 9. One flip in any byte has to be noticed.
        bad[i] ^= static_cast<uint8_t>(1u << (i % 8));
        EXPECT_FALSE(replay::decode(bad, why).has_value()) << "byte " << i;
    }
    // The seed is fixed, so a failing round comes back with the same bytes on the next run.
    std::mt19937 rng(7);
    for (int k = 0; k < 200; ++k) {
        std::vector<uint8_t> noise(static_cast<size_t>(rng() % 600));
        for (auto& b : noise) b = static_cast<uint8_t>(rng());
        // Every second round begins with the right magic, so that the noise gets past the first
        // check and into the parsing behind it. The length may be as small as 0, hence the test
        // for room.
        if (k % 2 && noise.size() >= 4) std::copy(replay::kMagic, replay::kMagic + 4, noise.begin());
        EXPECT_FALSE(replay::decode(noise, why).has_value());
    }
    struct Case {
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> newer = good;
    // The byte after the four of the magic holds the format. Nothing else in the file is adjusted
    // to the change, yet the reason has to be the format and not damage, so the format is looked
    // at first.
    newer[4] = 9;
    for (const Case& c : {Case{{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a replay file"},
                          Case{std::vector<uint8_t>(good.begin(), good.end() - 9), "cut short"},
                          Case{longer, "bytes after its end"}, Case{newer, "replay format 9"}}) {
        EXPECT_FALSE(replay::decode(c.bytes, why).has_value());
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(ReplayFile, AFileIsWrittenWholeThroughATemporaryFileInTheSameFolder) {
    const fs::path dir = engine::testing::makeTempDir("stuntbike-replay-write");
    const fs::path file = dir / "replays" / "a.sbr";
    std::string why;
    // The replays folder does not exist yet: writeFile has to make it.
    ASSERT_TRUE(replay::writeFile(file, sample(50.f), why)) << why;
    // A crash in the middle of the next write leaves its part behind, never a half file.
    std::ofstream(dir / "replays" / ".a.sbr.part") << "SBRP half";
    ASSERT_TRUE(replay::writeFile(file, sample(40.f), why)) << why;
    const auto back = replay::readFile(file, why);
    ASSERT_TRUE(back.has_value()) << why;
    EXPECT_EQ(back->result.levelTime, 40.f);
    EXPECT_FALSE(fs::exists(dir / "replays" / ".a.sbr.part"));
    fs::remove_all(dir);
}

// A template's hash covers the templates it is made from, however its
// "template" key is written, and nothing a key of that name deeper in names;
// a file made from none hashes as its bytes alone, large or small.
TEST(ReplayFile, ATemplatesHashFollowsItsTopTemplateKeyHoweverItIsWritten) {
    const fs::path dir = engine::testing::makeTempDir("stuntbike-replay-hash");
    auto put = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
    };
    // Template names inside a file are looked up through this function, here straight in the
    // test's folder.
    auto resolve = [&](const std::string& p) { return dir / p; };
    // About 119,000 bytes of JSON with no template key, the large case beside the tiny one below.
    std::string big = "{\"components\": [";
    for (int i = 0; i < 4000; ++i) big += (i ? ", " : "") + std::string("{\"type\": \"Piece\", \"n\": ") + std::to_string(i) + "}";
    big += "]}";
    // follows says whether the hash must change when base.json does. The escaped key is the same
    // key once the JSON is read, so searching the text for the word is not enough. A nested key, a
    // mere value or a file that is not JSON must not lead to base.json.
    const struct {
        const char* name;
        std::string text;
        bool follows;
    } files[] = {
        {"plain.json", "{\"template\": \"base.json\", \"x\": 1}", true},
        {"escaped.json", "{\"\\u0074emplate\": \"base.json\"}", true},
        {"deeper.json", "{\"parts\": {\"template\": \"base.json\"}}", false},
        {"word.json", "{\"name\": \"template\", \"t\": \"templates/base.json\"}", false},
        {"notjson.json", "\"template\": base.json", false},
    };
    for (const auto& f : files) put(f.name, f.text);
    // The order matters: the last round leaves the big text in base.json, which is what the hashes
    // in before are taken with.
    for (const std::string& base : {std::string("{\"components\": []}"), big}) {
        put("base.json", base);
        ASSERT_EQ(replay::hashTemplate(dir / "base.json", resolve), replay::hashFile(dir / "base.json"));
    }
    std::vector<std::optional<uint64_t>> before;
    for (const auto& f : files) before.push_back(replay::hashTemplate(dir / f.name, resolve));
    // One more space is enough, since the base counts by its bytes.
    put("base.json", big + " ");
    for (size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].name);
        ASSERT_TRUE(before[i].has_value());
        const auto after = replay::hashTemplate(dir / files[i].name, resolve);
        EXPECT_EQ(after != before[i], files[i].follows);
        // Staying the same is not all: a file that follows nothing must hash just as hashFile
        // does.
        if (!files[i].follows) {
            EXPECT_EQ(after, replay::hashFile(dir / files[i].name));
        }
    }
    fs::remove(dir / "base.json");
    EXPECT_FALSE(replay::hashTemplate(dir / "plain.json", resolve).has_value()) << "a missing base hashes as nothing";
    fs::remove_all(dir);
}

// A file that cannot be opened reads as an empty string.
std::string bytesOf(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BestRuns, OnlyAFasterCompletedWholeRunReplacesTheBest) {
    const fs::path data = engine::testing::makeTempDir("stuntbike-best-runs");
    const fs::path file = bestruns::bestFile(data, 3, 1);
    EXPECT_EQ(file, data / "replays" / "course3_bike1.sbr");
    using K = bestruns::Kept;
    Replay failed = sample(10.f);
    failed.result.outcome = replay::Outcome::Failed;
    Replay resumed = sample(10.f);
    resumed.header.resumed = true;
    struct Case {
        Replay ride;
        K kept;
        float bestAfter;
    };
    // The cases build on each other, each offered against the best the last one left. An equal 50
    // does not replace the 50. The failed and resumed rides would win with their 10 s, so only
    // their kind keeps them out.
    const Case cases[] = {
        {sample(50.f), K::First, 50.f},  {sample(60.f), K::NotFaster, 50.f}, {sample(50.f), K::NotFaster, 50.f},
        {failed, K::NotCompleted, 50.f}, {resumed, K::NotCompleted, 50.f},  {sample(45.f), K::Faster, 45.f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bestruns::offer(data, c.ride), c.kept) << c.ride.result.levelTime;
        const auto best = bestruns::load(data, 3, 1);
        ASSERT_TRUE(best.has_value());
        EXPECT_EQ(best->result.levelTime, c.bestAfter);
    }
    // A best run of another game version, or a damaged one, is no best to beat.
    Replay older = sample(30.f);
    // The older run's 30 s would beat the 44 offered next. First, not NotFaster, shows that it was
    // passed over rather than compared.
    older.header.gameVersion = "0.0.1";
    std::string why;
    ASSERT_TRUE(replay::writeFile(file, older, why));
    EXPECT_EQ(bestruns::offer(data, sample(44.f)), K::First);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "garbage";
    // 47 is slower than the 44 kept before, but that file is now garbage, so again there is
    // nothing to beat.
    EXPECT_EQ(bestruns::offer(data, sample(47.f)), K::First);
    EXPECT_EQ(bestruns::load(data, 3, 1)->result.levelTime, 47.f);
    fs::remove_all(data);
}

TEST(BestRuns, ACutOrRandomReplayIsRefusedAndTheKeptBestRunSurvives) {
    const fs::path data = engine::testing::makeTempDir("stuntbike-best-survives");
    ASSERT_EQ(bestruns::offer(data, sample(50.f)), bestruns::Kept::First);
    const fs::path best = bestruns::bestFile(data, 3, 1);
    const std::string before = bytesOf(best);
    const std::string good(before);
    std::mt19937 rng(3);
    std::string noise(700, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    // A cut file, random bytes and an empty file. They go through runReplay, the way a player's
    // file would, and not just through decode.
    for (const std::string& bytes : {good.substr(0, good.size() / 2), noise, std::string()}) {
        const fs::path bad = data / "bad.sbr";
        std::ofstream(bad, std::ios::binary | std::ios::trunc) << bytes;
        std::ostringstream out;
        ReplayRun run;
        run.file = bad;
        EXPECT_EQ(runReplay(run, out), 2);
        EXPECT_NE(out.str().find("replay refused: "), std::string::npos) << out.str();
    }
    // Compared byte for byte with the copy taken before the refusals, so even a rewrite with the
    // same level time but other contents would show.
    EXPECT_EQ(bytesOf(best), before);
    EXPECT_TRUE(bestruns::load(data, 3, 1).has_value());
    fs::remove_all(data);
}

TEST(ReplayRefusal, AnotherVersionAChangedCourseFileOrAResumedRideIsRefusedWithTheReason) {
    const engine::Assets assets(STUNTBIKE_ASSETS_DIR);
    Replay r = sample();
    r.header.courseFile = "courses/course1.json";
    // Real hashes of real files take the place of the sample's invented ones. Both functions
    // return an optional that is empty when a file is missing, so these lines need the assets to
    // be there.
    r.header.courseHash = *replay::hashFile(assets.resolve(r.header.courseFile));
    r.header.bikeFile = "templates/rides/bike0.json";
    r.header.bikeHash = *replay::hashTemplate(assets.resolve(r.header.bikeFile),
                                              [&](const std::string& p) { return assets.resolve(p); });
    // An empty reason means accepted. This has to hold first, or the cases below could be refused
    // for something other than their own change.
    EXPECT_EQ(ReplayPlayer::whyRefused(r.header, assets), "");
    struct Case {
        void (*change)(replay::Header&);
        const char* reason;
    };
    // Each case changes one thing in a fresh copy of the accepted header. Flipping the lowest bit
    // with ^= 1 gives a hash that is sure to differ from the file's, without editing the file.
    const Case cases[] = {
        {[](replay::Header& h) { h.gameVersion = "0.0.1"; }, "made by version 0.0.1 of the game"},
        {[](replay::Header& h) { h.courseHash ^= 1; }, "courses/course1.json has changed since"},
        {[](replay::Header& h) { h.courseFile = "courses/gone.json"; }, "is not there any more"},
        {[](replay::Header& h) { h.resumed = true; }, "saved position"},
        {[](replay::Header& h) { h.bikeHash ^= 1; }, "bike file templates/rides/bike0.json has changed since"},
    };
    for (const Case& c : cases) {
        replay::Header h = r.header;
        c.change(h);
        EXPECT_NE(ReplayPlayer::whyRefused(h, assets).find(c.reason), std::string::npos)
            << ReplayPlayer::whyRefused(h, assets);
    }
}

}  // namespace
