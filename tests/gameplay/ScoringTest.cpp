/*
 * Checks the bonus arithmetic for a finished or failed ride, and the text forms of numbers and
 * times. The compute function takes its random source as an argument, so the tests hand it a
 * RecordingDraw, which makes results predictable and shows which ranges were requested. The
 * previous bonuses go in as well, because some outcomes and times leave a bonus as it was. Each
 * table row uses a new recorder, so ranges from one row never mix with the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "gameplay/NumberFormat.h"
#include "gameplay/Scoring.h"

using scoring::Bonuses;
using scoring::Outcome;

namespace {

// Draws record the range asked for and answer its upper end minus one, so a
// band edge that is off by one shows in the result.
struct RecordingDraw {
    // Ranges in the order they were requested; the time bonus check relies on its draw coming
    // first.
    std::vector<std::pair<int, int>> asked;
    scoring::Draw fn() {
        // The lambda holds a pointer to this recorder, so the recorder must outlive the function
        // it returns and stay where it is.
        return [this](int lo, int hi) {
            asked.emplace_back(lo, hi);
            return hi - 1;
        };
    }
};

constexpr int kKept = -7;  // a time bonus left over from before: "unchanged" shows as this

struct TimeBand {
    Outcome outcome;
    float seconds;
    std::optional<std::pair<int, int>> range;  // none: the bonus keeps its value
};

TEST(Scoring, TimeBonusBandsAtTheirEdges) {
    // Each band includes its lower edge and excludes its upper one, hence the pairs such as 299.99
    // and 300. A completed ride earns less as time passes. A failed one earns more: whole minute
    // m, from 0 to 5, draws from [40 + 50m, 50 + 50m), so 120 s gives [140, 150).
    const std::vector<TimeBand> cases = {
        {Outcome::Completed, 0.f, std::pair{300, 400}},
        {Outcome::Completed, 299.99f, std::pair{300, 400}},
        {Outcome::Completed, 300.f, std::pair{200, 300}},  // exactly 5 minutes: second band
        {Outcome::Completed, 419.99f, std::pair{200, 300}},
        {Outcome::Completed, 420.f, std::nullopt},         // 7 minutes or more: unchanged
        {Outcome::Completed, 5000.f, std::nullopt},
        {Outcome::Failed, 0.f, std::pair{40, 50}},
        {Outcome::Failed, 59.99f, std::pair{40, 50}},
        {Outcome::Failed, 60.f, std::pair{90, 100}},
        {Outcome::Failed, 120.f, std::pair{140, 150}},
        {Outcome::Failed, 180.f, std::pair{190, 200}},
        {Outcome::Failed, 240.f, std::pair{240, 250}},
        {Outcome::Failed, 300.f, std::pair{290, 300}},
        {Outcome::Failed, 359.99f, std::pair{290, 300}},
        {Outcome::Failed, 360.f, std::nullopt},            // 6 minutes or more: unchanged
        {Outcome::None, 10.f, std::nullopt},
    };
    for (const auto& c : cases) {
        RecordingDraw d;
        Bonuses before;
        before.time = kKept;
        const Bonuses b = scoring::compute(c.outcome, c.seconds, 0, before, d.fn());
        SCOPED_TRACE(testing::Message() << "outcome " << static_cast<int>(c.outcome) << " at "
                                        << c.seconds << " s");
        if (c.range) {
            // Stops the test before front() is called on an empty vector, which would be
            // undefined.
            ASSERT_FALSE(d.asked.empty());
            // Only the first request is compared, because a completed ride also draws its stunt
            // and air bonuses.
            EXPECT_EQ(d.asked.front(), *c.range);
            EXPECT_EQ(b.time, c.range->second - 1);
        } else {
            EXPECT_EQ(b.time, kKept);
        }
    }
}

TEST(Scoring, CheckpointStuntAndAirBonusesFollowTheSaveCount) {
    struct Case {
        Outcome outcome;
        int saves;
        int savePoint, stunt, air;  // -1: drawn
    };
    // The failed rows follow from 10 points per save, plus 30 stunt and 25 air points per whole
    // pair of saves: 5 saves give 50, 60 and 50, while a single save has no pair and gives 10, 0
    // and 0. The completed row gives 250 for 5 saves, or 50 each.
    const std::vector<Case> cases = {
        {Outcome::Failed, 5, 50, 60, 50},  // 5 / 2 = 2 whole pairs
        {Outcome::Failed, 0, 0, 0, 0},
        {Outcome::Failed, 1, 10, 0, 0},
        {Outcome::Completed, 5, 250, -1, -1},
    };
    for (const auto& c : cases) {
        RecordingDraw d;
        const Bonuses b = scoring::compute(c.outcome, 30.f, c.saves, Bonuses{}, d.fn());
        SCOPED_TRACE(testing::Message() << "saves " << c.saves);
        EXPECT_EQ(b.savePoint, c.savePoint);
        EXPECT_EQ(b.stunt, c.stunt >= 0 ? c.stunt : 199);    // drawn from [150, 200)
        EXPECT_EQ(b.airTime, c.air >= 0 ? c.air : 149);      // drawn from [100, 150)
        EXPECT_EQ(b.total(), b.time + b.stunt + b.savePoint + b.airTime);
    }
}

TEST(Scoring, NoOutcomeKeepsEveryValue) {
    RecordingDraw d;
    const Bonuses before{1, 2, 3, 4};
    const Bonuses b = scoring::compute(Outcome::None, 10.f, 9, before, d.fn());
    EXPECT_TRUE(d.asked.empty());
    EXPECT_EQ(b.total(), 10);
    // The total alone would still be 10 if values had changed places, so one member is checked by
    // itself.
    EXPECT_EQ(b.stunt, 2);
}

TEST(NumberFormat, GroupsDigitsAndShowsMinutesAndSeconds) {
    const std::vector<std::pair<long long, const char*>> n0 = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-1500, "-1,500"}};
    for (auto& [v, s] : n0) EXPECT_EQ(numfmt::n0(v), s) << v;
    EXPECT_EQ(numfmt::minutesSeconds(0.f), "00:00");
    // 75.9 s is one minute and 15.9 s; the fraction is dropped, not rounded up to 16. Negative
    // times show as zero.
    EXPECT_EQ(numfmt::minutesSeconds(75.9f), "01:15");
    EXPECT_EQ(numfmt::minutesSeconds(-3.f), "00:00");
}

}  // namespace
