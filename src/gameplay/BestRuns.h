#pragma once
// The best completed run of each course and bike, kept as a replay in the
// data folder beside the preferences: <data>/replays/course<N>_bike<B>.sbr,
// and the last ride with a result as <data>/replays/last.sbr. Files are
// written whole or not at all (ReplayFile's writeFile).
#include <filesystem>
#include <optional>
#include <string>

#include "engine/FileJobs.h"
#include "gameplay/ReplayFile.h"

namespace bestruns {

std::filesystem::path folder(const std::filesystem::path& dataDir);
std::filesystem::path bestFile(const std::filesystem::path& dataDir, int course, int bike);
std::filesystem::path lastFile(const std::filesystem::path& dataDir);

enum class Kept {
    First,         // there was no best run to beat (or none this game can ride)
    Faster,        // it replaced a slower best run
    NotFaster,     // the best run kept is as fast or faster
    NotCompleted,  // only completed whole rides count
    WriteFailed,
};
const char* keptName(Kept k);

// Keeps a finished ride as the best run of its course and bike when it
// completed (from the start, not from a saved position) in less time than
// the best run kept. A kept file that cannot be read, or that this game
// would refuse to replay (another version, another course file), is no best
// to beat: it is replaced, with a log line (into notes when given: a file
// job's, logged later on the game's thread).
Kept offer(const std::filesystem::path& dataDir, const replay::Replay& ride, std::string* why = nullptr,
           engine::FileJobs::Notes* notes = nullptr);

// The best run kept for a course and bike; nothing (and why) when there is
// none or it cannot be read.
std::optional<replay::Replay> load(const std::filesystem::path& dataDir, int course, int bike,
                                   std::string* why = nullptr);

}  // namespace bestruns
