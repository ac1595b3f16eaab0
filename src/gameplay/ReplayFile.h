#pragma once
// A recorded ride (".sbr"): what the ride started from, the length of every
// frame, the inputs the bike used in every physics step, the actions on the
// ride's panels that changed it, the bike's pose every few steps, and the
// result the ride ended with. The binary layout is in the README ("Replays");
// every number is little-endian, every count is checked against the bytes
// there are, and a CRC-32 closes the file, so a cut or damaged file is
// refused with a reason and never read half.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace replay {

inline constexpr char kMagic[4] = {'S', 'B', 'R', 'P'};
inline constexpr uint16_t kFormat = 3;  // 2: the level clock's runs and the checkpoints passed; 3: the ride's random seed
// The longest ride a file may hold (two hours at 60 frames a second), so a
// damaged count cannot ask for gigabytes.
inline constexpr uint32_t kMaxFrames = 2 * 3600 * 60;
inline constexpr uint32_t kMaxSteps = 2 * 3600 * 50;
inline constexpr uint32_t kMaxEvents = 100000;

// This build of the game: a replay made by another one is refused, since
// the same inputs need not ride the same there.
std::string gameVersion();

// The actions on the ride's panels that change the ride.
enum class Event : uint8_t {
    Start = 1,          // the tutorial's "let's play"
    Pause = 2,
    Resume = 3,
    Revive = 4,         // a revival granted (paid, or by a rewarded video)
    SkipFireworks = 5,
    Restart = 6,        // the ride starts over: a new recording begins
};
const char* eventName(Event e);

// Where in the frame an action happened: between two frames (a panel's
// button, a driver), or inside a frame before or after the run controller's
// frame update (its keys, a rewarded video's answer).
enum class Phase : uint8_t { AfterFrame = 0, BeforeRunUpdate = 1, AfterRunUpdate = 2 };

struct EventAt {
    // Frames the ride had run when it happened, the current one included:
    // inside frame n (from 1), or after n frames (0: before the first).
    uint32_t frame = 0;
    Event event = Event::Start;
    Phase phase = Phase::AfterFrame;
    bool operator==(const EventAt&) const = default;
};

// The inputs one physics step used. Compared by their bits.
struct StepInput {
    float throttle = 0.f, brake = 0.f, steer = 0.f, handbrake = 0.f;
    bool nitro = false;
    bool same(const StepInput& o) const;
};

// The bike's body at the start of a step.
struct Pose {
    engine::Vec3 position{0.f};
    engine::Quat rotation{1.f, 0.f, 0.f, 0.f};
    bool same(const Pose& o) const;  // bit for bit
};

// The World's clock when the ride's scene was built.
struct Clock {
    double time = 0, unscaledTime = 0, fixedTime = 0, stepRemainder = 0;
    uint64_t frameCount = 0;
    float timeScale = 1.f;
};

struct Header {
    std::string gameVersion;
    int32_t course = 0, bike = 0, costume = 0;
    std::string courseFile;  // the asset path the course was built from
    uint64_t courseHash = 0; // FNV-1a of that file's bytes
    std::string bikeFile;    // the bike's template
    uint64_t bikeHash = 0;
    bool tutorial = false;   // the ride began on the tutorial panel
    bool resumed = false;    // the ride began at a saved position
    Clock clock;
    uint16_t poseEvery = 10;  // a pose every this many steps (from step 0)
    // The World's random numbers start again from this seed when the ride's
    // scene wakes, so the ride's draws (its bonuses) replay too.
    uint64_t randomSeed = 0;
};

// A checkpoint the bike passed: which one (its place among the course's
// checkpoints, in the order the course builds them), the physics steps the
// ride had taken then, and the level time.
struct Passage {
    uint32_t checkpoint = 0;
    uint32_t step = 0;
    float levelTime = 0.f;
    bool operator==(const Passage&) const = default;
};

enum class Outcome : uint8_t { None = 0, Completed = 1, Failed = 2 };

struct Result {
    Outcome outcome = Outcome::None;
    float levelTime = 0.f;
    int32_t checkpoints = 0;
    int32_t timeBonus = 0, stuntBonus = 0, savePointBonus = 0, airTimeBonus = 0, totalBonus = 0;
    bool completed() const { return outcome == Outcome::Completed; }
};

struct Replay {
    Header header;
    std::vector<float> frames;      // each frame's delta (seconds, as World::step got it)
    std::vector<StepInput> steps;   // each physics step's inputs
    std::vector<EventAt> events;    // in order
    std::vector<Pose> poses;        // step 0, poseEvery, 2 * poseEvery, ...
    // The steps in runs, alternately with the level clock standing (before
    // the start, during a revival offer, after the end) and running, from a
    // standing run (0 when the clock ran from the first step); they add up
    // to the steps.
    std::vector<uint32_t> clockRuns;
    std::vector<Passage> passages;  // in the order they were passed
    Result result;
};

// The recorded step at which the ride's level clock had run `clockSteps`
// steps (and the fraction on): standing runs are passed over; past the
// clock's last running step the steps after it follow one for one.
double stepAtClock(const Replay& r, double clockSteps);

// The bike's pose `step` physics steps into the recorded ride (a ghost's
// path): the kept poses blended (position along a line, rotation by slerp)
// between the two around it; the first before the start, the last past the
// end, the identity when there are none.
Pose poseAt(const Replay& r, double step);

std::vector<uint8_t> encode(const Replay& r);
// Nothing (and why) for anything that is not a whole, sound replay of this format.
std::optional<Replay> decode(const std::vector<uint8_t>& bytes, std::string& why);

// Reads a whole file and decodes it; nothing (and why) when it cannot.
std::optional<Replay> readFile(const std::filesystem::path& file, std::string& why);
// Writes through a temporary file in the same folder (flushed to disk, then
// renamed over the file), so the file is either the old one or the new one.
bool writeFile(const std::filesystem::path& file, const Replay& r, std::string& why);

// FNV-1a, 64 bits, of a file's bytes; nothing when it cannot be read.
std::optional<uint64_t> hashFile(const std::filesystem::path& file);
// The same over a template file and, in order, the templates it is made
// from ("template": "<asset path>", found by `resolve`), so a change to the
// bike a ride template dresses counts too; nothing when one cannot be read.
std::optional<uint64_t> hashTemplate(const std::filesystem::path& file,
                                     const std::function<std::filesystem::path(const std::string&)>& resolve);

}  // namespace replay
