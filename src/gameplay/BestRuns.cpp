/*
 * Keeps one replay file per course and bike and decides whether a finished ride replaces it. The
 * file name is built from the two numbers alone, so offer writes where load later reads. offer
 * rules a ride out step by step, from one not completed to one not faster, and writes when nothing
 * speaks against it.
 */
#include "gameplay/BestRuns.h"

#include <spdlog/spdlog.h>

namespace bestruns {

std::filesystem::path folder(const std::filesystem::path& dataDir) { return dataDir / "replays"; }

std::filesystem::path bestFile(const std::filesystem::path& dataDir, int course, int bike) {
    return folder(dataDir) / ("course" + std::to_string(course) + "_bike" + std::to_string(bike) + ".sbr");
}

std::filesystem::path lastFile(const std::filesystem::path& dataDir) { return folder(dataDir) / "last.sbr"; }

const char* keptName(Kept k) {
    switch (k) {
        case Kept::First: return "first best run";
        case Kept::Faster: return "faster than the best run";
        case Kept::NotFaster: return "not faster than the best run";
        case Kept::NotCompleted: return "not a completed ride";
        case Kept::WriteFailed: return "could not be written";
    }
    return "?";
}

Kept offer(const std::filesystem::path& dataDir, const replay::Replay& ride, std::string* why,
           engine::FileJobs::Notes* notes) {
    // The text is passed as an argument and not as the format, so braces in a path or reason are
    // not parsed.
    auto say = [notes](spdlog::level::level_enum level, std::string text) {
        if (notes)
            notes->push_back({level, std::move(text)});
        else
            spdlog::log(level, "{}", text);
    };
    std::string reason;
    // reason is captured by reference, so why gets what it holds at the return: an empty text for
    // a ride not completed.
    auto said = [&](Kept k) {
        if (why) *why = reason;
        return k;
    };
    if (!ride.result.completed() || ride.header.resumed) return said(Kept::NotCompleted);
    const auto file = bestFile(dataDir, ride.header.course, ride.header.bike);
    Kept kept = Kept::First;
    std::error_code ec;
    // This form does not throw: if the check itself fails it gives false, and the ride is written
    // as a first best run.
    if (std::filesystem::exists(file, ec)) {
        std::string bad;
        const auto best = replay::readFile(file, bad);
        if (!best) {
            say(spdlog::level::warn, fmt::format("best run {}: {}; the new run takes its place", file.string(), bad));
        } else if (best->header.gameVersion != ride.header.gameVersion ||
                   best->header.courseHash != ride.header.courseHash ||
                   best->header.courseFile != ride.header.courseFile) {
            say(spdlog::level::info,
                fmt::format("best run {}: made by game {} on another course file; the new run takes its place",
                            file.string(), best->header.gameVersion));
        } else if (!(ride.result.levelTime < best->result.levelTime)) {
            // An equal time lands here too: 61.5 against a kept 61.5 is not less, so the older run
            // stays.
            reason = "the best run kept took " + std::to_string(best->result.levelTime) + " s";
            return said(Kept::NotFaster);
        } else {
            kept = Kept::Faster;
        }
    }
    if (!replay::writeFile(file, ride, reason)) {
        say(spdlog::level::err, "best run: " + reason);
        return said(Kept::WriteFailed);
    }
    return said(kept);
}

std::optional<replay::Replay> load(const std::filesystem::path& dataDir, int course, int bike, std::string* why) {
    std::string reason;
    auto r = replay::readFile(bestFile(dataDir, course, bike), reason);
    // why is overwritten on success as well, so the returned optional tells whether there is a
    // replay, not the text.
    if (why) *why = reason;
    return r;
}

}  // namespace bestruns
