/*
 * Turns a recorded ride into one block of bytes and back, and hashes the asset files it was made
 * from. encode appends header, frames, steps, events, poses, clock runs, passages and result
 * through a Writer; decode checks magic, format, length and checksum, then takes the same fields
 * in the same order through a Reader. The bytes carry no field names, so the two must change
 * together, with kFormat raised. Floats are kept by their bits, so that a replay feeds back
 * exactly what was recorded. readFile and writeFile add the disk, while poseAt and stepAtClock
 * look things up in a ride already in memory.
 */
#include "gameplay/ReplayFile.h"

#include <array>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace replay {

// Chosen when the program is built. Builds without the macro share the name "dev", so a version
// comparison cannot tell them apart.
std::string gameVersion() {
#ifdef STUNTBIKE_VERSION
    return STUNTBIKE_VERSION;
#else
    return "dev";
#endif
}

// The switch has no default; a value outside the enum falls through to the "?" at the end.
const char* eventName(Event e) {
    switch (e) {
        case Event::Start: return "start";
        case Event::Pause: return "pause";
        case Event::Resume: return "resume";
        case Event::Revive: return "revival";
        case Event::SkipFireworks: return "skip fireworks";
        case Event::Restart: return "restart";
    }
    return "?";
}

namespace {

// Comparing bits differs from == in two cases: 0.0 and -0.0 are unlike, and a NaN equals itself
// when its bits do. Merging runs by bits therefore loses nothing.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float floatOf(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The common reflected CRC-32, taken a byte at a time. The table is built on the first call and
// kept; entry i is what eight single-bit steps make of the byte i.
uint32_t crc32(const uint8_t* p, size_t n) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends to `out`, low byte first by shifting, so the result does not depend on the byte order of
// the machine. Signed and floating values go through the unsigned writers.
class Writer {
public:
    std::vector<uint8_t> out;
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) { le(v, 2); }
    void u32(uint32_t v) { le(v, 4); }
    void u64(uint64_t v) { le(v, 8); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v) { u32(bitsOf(v)); }
    void f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        u64(u);
    }
    // Seven bits to a byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
    // 0x02: its low seven bits are 0x2C, marked with 0x80, and 300 >> 7 is 2. Values below 128
    // take one byte.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            out.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        out.push_back(static_cast<uint8_t>(v));
    }
    // The length has one byte, so a string longer than 255 bytes is stored cut to its first 255.
    void str(const std::string& s) {
        const size_t n = std::min<size_t>(s.size(), 255);
        u8(static_cast<uint8_t>(n));
        out.insert(out.end(), s.begin(), s.begin() + static_cast<long>(n));
    }

private:
    void le(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// Every read checks that the bytes are there; the first failure sticks.
class Reader {
public:
    // Keeps pointers into the caller's bytes without copying them, so those bytes must outlive the
    // Reader.
    Reader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return p_ == end_; }
    uint8_t u8() { return static_cast<uint8_t>(le(1)); }
    uint16_t u16() { return static_cast<uint16_t>(le(2)); }
    uint32_t u32() { return static_cast<uint32_t>(le(4)); }
    uint64_t u64() { return le(8); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() { return floatOf(u32()); }
    double f64() {
        const uint64_t u = u64();
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    // Undoes Writer::varint. Ten bytes (shifts 0 to 63) are enough for 64 bits; if the tenth still
    // announces another, the read fails instead of shifting past the width of the type.
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = u8();
            if (!ok_) return 0;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        ok_ = false;
        return 0;
    }
    std::string str() {
        const size_t n = u8();
        // The length is compared with what remains before the string is built. A failed length
        // read returns 0, which is why ok_ is tested as well.
        if (!ok_ || static_cast<size_t>(end_ - p_) < n) return fail(), std::string();
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    void fail() { ok_ = false; }

private:
    // After a failure this returns 0 and leaves p_ where it was. Callers can thus read several
    // fields in a row and test ok() once, before they use the values.
    uint64_t le(int bytes) {
        if (!ok_ || end_ - p_ < bytes) {
            ok_ = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p_[i]) << (8 * i);
        p_ += bytes;
        return v;
    }
    const uint8_t* p_;
    const uint8_t* end_;
    bool ok_ = true;
};

// One input value as two bits: 0 (0.0), 1 (1.0), 2 (-1.0), or 3 (the
// float follows).
uint8_t codeOf(float v) {
    // The comparison is by bits, so -0.0 gets code 3 and is stored whole; with == it would come
    // back as 0.0.
    const uint32_t b = bitsOf(v);
    if (b == bitsOf(0.f)) return 0;
    if (b == bitsOf(1.f)) return 1;
    if (b == bitsOf(-1.f)) return 2;
    return 3;
}
// Looks at the low two bits, so readSteps can pass the code byte shifted without masking it. Code
// 3 takes four bytes from the reader, which makes the order of the calls part of the format.
float valueOf(uint8_t code, Reader& r) {
    switch (code & 3) {
        case 0: return 0.f;
        case 1: return 1.f;
        case 2: return -1.f;
        default: return r.f32();
    }
}

// Equal neighbouring steps are folded into runs of a count and one input, since held controls
// repeat for many steps.
void writeSteps(Writer& w, const std::vector<StepInput>& steps) {
    std::vector<std::pair<uint32_t, StepInput>> runs;
    for (const StepInput& s : steps) {
        if (!runs.empty() && runs.back().second.same(s)) ++runs.back().first;
        else runs.push_back({1, s});
    }
    w.varint(runs.size());
    for (const auto& [count, s] : runs) {
        w.varint(count);
        const float v[4] = {s.throttle, s.brake, s.steer, s.handbrake};
        uint8_t codes = 0;
        // Two bits a value, throttle lowest. Throttle 1, brake 0, steer -1 and handbrake 0.5 give
        // 1 + 0 + (2 << 4) + (3 << 6) = 225, and one float follows for the handbrake.
        for (int i = 0; i < 4; ++i) codes |= static_cast<uint8_t>(codeOf(v[i]) << (2 * i));
        w.u8(codes);
        w.u8(s.nitro ? 1 : 0);
        for (int i = 0; i < 4; ++i)
            if (codeOf(v[i]) == 3) w.f32(v[i]);
    }
}

bool readSteps(Reader& r, std::vector<StepInput>& steps, std::string& why) {
    const uint64_t runs = r.varint();
    // A run holds at least one step, so more runs than kMaxSteps cannot be right.
    if (!r.ok() || runs > kMaxSteps) return why = "the step inputs' run count is damaged", false;
    for (uint64_t i = 0; i < runs; ++i) {
        const uint64_t count = r.varint();
        const uint8_t codes = r.u8();
        const uint8_t nitro = r.u8();
        StepInput s;
        // These four calls must stay in the order writeSteps used, because each may consume a
        // float.
        s.throttle = valueOf(codes, r);
        s.brake = valueOf(codes >> 2, r);
        s.steer = valueOf(codes >> 4, r);
        s.handbrake = valueOf(codes >> 6, r);
        s.nitro = nitro != 0;
        if (!r.ok()) return why = "the step inputs are cut short", false;
        // The room left is found by subtraction: steps.size() stays within kMaxSteps, so it cannot
        // wrap, whereas adding a damaged 64-bit count could. The test comes before the insert, so
        // such a count does not allocate memory.
        if (count == 0 || nitro > 1 || count > kMaxSteps - steps.size())
            return why = "the step inputs are damaged", false;
        steps.insert(steps.end(), count, s);
    }
    return true;
}

// Run-length coding by bits: 600 frames of one equal length take six bytes, two for the count and
// four for the float.
void writeFrames(Writer& w, const std::vector<float>& frames) {
    std::vector<std::pair<uint32_t, uint32_t>> runs;  // count, bits
    for (float f : frames) {
        if (!runs.empty() && runs.back().second == bitsOf(f)) ++runs.back().first;
        else runs.push_back({1, bitsOf(f)});
    }
    w.varint(runs.size());
    for (const auto& [count, bits] : runs) {
        w.varint(count);
        w.u32(bits);
    }
}

bool readFrames(Reader& r, std::vector<float>& frames, std::string& why) {
    const uint64_t runs = r.varint();
    if (!r.ok() || runs > kMaxFrames) return why = "the frames' run count is damaged", false;
    for (uint64_t i = 0; i < runs; ++i) {
        const uint64_t count = r.varint();
        const float f = r.f32();
        if (!r.ok()) return why = "the frames are cut short", false;
        // !(f >= 0.f) refuses a NaN as well as a negative length, and isfinite refuses infinity. A
        // length of zero is accepted.
        if (count == 0 || count > kMaxFrames - frames.size() || !(f >= 0.f) || !std::isfinite(f))
            return why = "the frames are damaged", false;
        frames.insert(frames.end(), count, f);
    }
    return true;
}

}  // namespace

bool StepInput::same(const StepInput& o) const {
    return bitsOf(throttle) == bitsOf(o.throttle) && bitsOf(brake) == bitsOf(o.brake) &&
           bitsOf(steer) == bitsOf(o.steer) && bitsOf(handbrake) == bitsOf(o.handbrake) && nitro == o.nitro;
}

bool Pose::same(const Pose& o) const {
    for (int i = 0; i < 3; ++i)
        if (bitsOf(position[i]) != bitsOf(o.position[i])) return false;
    for (int i = 0; i < 4; ++i)
        if (bitsOf(rotation[i]) != bitsOf(o.rotation[i])) return false;
    return true;
}

// With poseEvery 10, step 25 lies at 2.5 in the list, so the result is halfway between poses 2 and
// 3.
Pose poseAt(const Replay& r, double step) {
    if (r.poses.empty()) return {};
    // An undecoded Replay may hold poseEvery 0; taking at least 1 avoids dividing by it. Steps
    // before the start count as 0.
    const double at = std::max(0.0, step / std::max<uint16_t>(1, r.header.poseEvery));
    const size_t k = static_cast<size_t>(at);
    // Blending needs a pose after k, so from the last pose on there is nothing to blend with. This
    // also keeps the k + 1 below inside the list.
    if (k + 1 >= r.poses.size()) return r.poses.back();
    const float t = static_cast<float>(at - static_cast<double>(k));
    const Pose& a = r.poses[k];
    const Pose& b = r.poses[k + 1];
    return {glm::mix(a.position, b.position, t), glm::slerp(a.rotation, b.rotation, t)};
}

// Walks the runs, adding standing ones to the step without using up clock. With runs 30, 100, 20,
// 50 and a clock of 120: 30 standing, 100 running (20 left), 20 standing, then 20 into the next
// run, which is step 170.
double stepAtClock(const Replay& r, double clockSteps) {
    double left = std::max(0.0, clockSteps);
    double step = 0;
    for (size_t i = 0; i < r.clockRuns.size(); ++i) {
        const double n = r.clockRuns[i];
        if (i % 2 == 0) {
            // A closing standing run is not skipped. With runs 30, 100, 20 a clock of 105 gives
            // 130 + 5 = 135; passing over the last run would give 155.
            if (i + 1 == r.clockRuns.size()) break;  // the steps after the clock's end
            step += n;
            continue;
        }
        // A clock equal to the run's length moves on past the standing run behind it. With the
        // runs above, clock 100 gives step 150, where the clock starts again, instead of 130.
        if (left < n) return step + left;
        left -= n;
        step += n;
    }
    return step + left;
}

// Expects a ride that keeps the format's rules: events in order, one pose for every poseEvery
// steps, clock runs that add up to the steps. These are not checked here, but decode refuses a
// file that breaks them.
std::vector<uint8_t> encode(const Replay& r) {
    Writer w;
    for (char c : kMagic) w.u8(static_cast<uint8_t>(c));
    w.u16(kFormat);
    // Flags, written as 0; decode reads past them without looking at the value.
    w.u16(0);
    w.u32(0);  // the body's length, filled in below
    const size_t bodyAt = w.out.size();

    const Header& h = r.header;
    w.str(h.gameVersion);
    w.i32(h.course);
    w.i32(h.bike);
    w.i32(h.costume);
    w.str(h.courseFile);
    w.u64(h.courseHash);
    w.str(h.bikeFile);
    w.u64(h.bikeHash);
    // Bit 0 is the tutorial and bit 1 the resumed ride. decode refuses values above 3, so a new
    // flag needs that limit changed too.
    w.u8(static_cast<uint8_t>((h.tutorial ? 1 : 0) | (h.resumed ? 2 : 0)));
    w.f64(h.clock.time);
    w.f64(h.clock.unscaledTime);
    w.f64(h.clock.fixedTime);
    w.f64(h.clock.stepRemainder);
    w.u64(h.clock.frameCount);
    w.f32(h.clock.timeScale);
    w.u16(h.poseEvery);
    w.u64(h.randomSeed);

    writeFrames(w, r.frames);
    writeSteps(w, r.steps);

    w.varint(r.events.size());
    uint32_t last = 0;
    for (const EventAt& e : r.events) {
        // Stored as the distance from the event before: frames 0, 120, 300 are written 0, 120,
        // 180. An event out of order would wrap the unsigned difference to a huge number, which
        // decode refuses as damaged.
        w.varint(e.frame - last);
        last = e.frame;
        w.u8(static_cast<uint8_t>(e.event));
        w.u8(static_cast<uint8_t>(e.phase));
    }

    w.varint(r.poses.size());
    for (const Pose& p : r.poses) {
        for (int i = 0; i < 3; ++i) w.f32(p.position[i]);
        for (int i = 0; i < 4; ++i) w.f32(p.rotation[i]);
    }

    w.varint(r.clockRuns.size());
    for (uint32_t n : r.clockRuns) w.varint(n);
    w.varint(r.passages.size());
    for (const Passage& p : r.passages) {
        w.varint(p.checkpoint);
        w.varint(p.step);
        w.f32(p.levelTime);
    }

    const Result& res = r.result;
    w.u8(static_cast<uint8_t>(res.outcome));
    w.f32(res.levelTime);
    w.i32(res.checkpoints);
    for (int32_t b : {res.timeBonus, res.stuntBonus, res.savePointBonus, res.airTimeBonus, res.totalBonus}) w.i32(b);

    const uint32_t bodyLen = static_cast<uint32_t>(w.out.size() - bodyAt);
    // Fills in the four bytes just before the body, low byte first, as u32 would have written
    // them. The length leaves out the fixed part and the checksum.
    for (int i = 0; i < 4; ++i) w.out[bodyAt - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(bodyLen >> (8 * i));
    // Must come after the length is filled in, because the checksum covers everything before
    // itself, the fixed part included.
    w.u32(crc32(w.out.data(), w.out.size()));
    return w.out;
}

std::optional<Replay> decode(const std::vector<uint8_t>& bytes, std::string& why) {
    constexpr size_t kFixed = 12;  // magic, format, flags, body length
    // The size is tested first: it keeps memcmp inside the bytes and the size subtractions below
    // from wrapping.
    if (bytes.size() < kFixed + 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        why = "not a replay file";
        return std::nullopt;
    }
    Reader head(bytes.data() + 4, 8);
    const uint16_t format = head.u16();
    head.u16();
    const uint32_t bodyLen = head.u32();
    // Tested before length and checksum, so a file of another format is named as such and not
    // called damaged.
    if (format != kFormat) {
        why = "replay format " + std::to_string(format) + ", this game reads format " + std::to_string(kFormat);
        return std::nullopt;
    }
    if (bodyLen != bytes.size() - kFixed - 4) {
        why = bodyLen > bytes.size() - kFixed - 4 ? "the file is cut short" : "the file has bytes after its end";
        return std::nullopt;
    }
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(bytes[bytes.size() - 4 + static_cast<size_t>(i)]) << (8 * i);
    if (stored != crc32(bytes.data(), bytes.size() - 4)) {
        why = "the file is damaged (its checksum does not match)";
        return std::nullopt;
    }

    // Given the body alone, so a read cannot run into the checksum and atEnd() means the end of
    // the body.
    Reader r(bytes.data() + kFixed, bodyLen);
    Replay out;
    Header& h = out.header;
    h.gameVersion = r.str();
    h.course = r.i32();
    h.bike = r.i32();
    h.costume = r.i32();
    h.courseFile = r.str();
    h.courseHash = r.u64();
    h.bikeFile = r.str();
    h.bikeHash = r.u64();
    const uint8_t flags = r.u8();
    h.tutorial = flags & 1;
    h.resumed = flags & 2;
    h.clock.time = r.f64();
    h.clock.unscaledTime = r.f64();
    h.clock.fixedTime = r.f64();
    h.clock.stepRemainder = r.f64();
    h.clock.frameCount = r.u64();
    h.clock.timeScale = r.f32();
    h.poseEvery = r.u16();
    h.randomSeed = r.u64();
    if (!r.ok()) return why = "the header is cut short", std::nullopt;
    // poseEvery is the divisor in the pose count below, so 0 has to be refused here.
    if (h.poseEvery == 0 || h.course < 0 || h.bike < 0 || flags > 3)
        return why = "the header is damaged", std::nullopt;

    if (!readFrames(r, out.frames, why) || !readSteps(r, out.steps, why)) return std::nullopt;

    const uint64_t events = r.varint();
    if (!r.ok() || events > kMaxEvents) return why = "the actions' count is damaged", std::nullopt;
    uint64_t frame = 0;
    for (uint64_t i = 0; i < events; ++i) {
        frame += r.varint();
        const uint8_t e = r.u8(), phase = r.u8();
        if (!r.ok()) return why = "the actions are cut short", std::nullopt;
        // A frame equal to the number of frames is allowed: the action came after the last one.
        // The bounds on e and phase must follow the Event and Phase enums, as the casts below
        // check nothing.
        if (e < 1 || e > 6 || phase > 2 || frame > out.frames.size())
            return why = "the actions are damaged", std::nullopt;
        out.events.push_back({static_cast<uint32_t>(frame), static_cast<Event>(e), static_cast<Phase>(phase)});
    }

    const uint64_t poses = r.varint();
    // One pose for each step 0, poseEvery, 2 * poseEvery, ... that was recorded.
    if (!r.ok() || poses != (out.steps.size() + h.poseEvery - 1) / h.poseEvery)
        return why = "the poses' count does not match the steps", std::nullopt;
    // The count already matches the steps, rounded up (25 steps with poseEvery 10 need 3 poses: 0,
    // 10, 20), so a damaged count cannot ask for memory here.
    out.poses.resize(static_cast<size_t>(poses));
    // No check inside the loop: if the bytes run out, the rest read as 0 and the ok() after the
    // next count refuses the file.
    for (Pose& p : out.poses) {
        for (int i = 0; i < 3; ++i) p.position[i] = r.f32();
        for (int i = 0; i < 4; ++i) p.rotation[i] = r.f32();
    }

    const uint64_t runs = r.varint();
    // One run more than the steps is possible because the first may be empty: 3 steps with the
    // clock running, standing, running are stored as 0, 1, 1, 1.
    if (!r.ok() || runs > out.steps.size() + 1) return why = "the level clock's runs are damaged", std::nullopt;
    uint64_t runSteps = 0;
    for (uint64_t i = 0; i < runs && r.ok(); ++i) {
        const uint64_t n = r.varint();
        // With both the runs and their lengths bounded, the sum cannot overflow and the cast to 32
        // bits loses nothing.
        if (n > kMaxSteps) return why = "the level clock's runs are damaged", std::nullopt;
        runSteps += n;
        out.clockRuns.push_back(static_cast<uint32_t>(n));
    }
    if (!r.ok() || runSteps != out.steps.size())
        return why = "the level clock's runs do not match the steps", std::nullopt;
    const uint64_t passages = r.varint();
    if (!r.ok() || passages > kMaxEvents) return why = "the checkpoints' count is damaged", std::nullopt;
    for (uint64_t i = 0; i < passages; ++i) {
        const uint64_t cp = r.varint(), step = r.varint();
        const float t = r.f32();
        if (!r.ok()) return why = "the checkpoints are cut short", std::nullopt;
        // The limits on cp and step also make the casts to 32 bits below exact.
        if (cp > kMaxEvents || step > out.steps.size() || !std::isfinite(t))
            return why = "the checkpoints are damaged", std::nullopt;
        out.passages.push_back({static_cast<uint32_t>(cp), static_cast<uint32_t>(step), t});
    }

    Result& res = out.result;
    const uint8_t outcome = r.u8();
    res.levelTime = r.f32();
    res.checkpoints = r.i32();
    for (int32_t* b : {&res.timeBonus, &res.stuntBonus, &res.savePointBonus, &res.airTimeBonus, &res.totalBonus})
        *b = r.i32();
    if (!r.ok()) return why = "the result is cut short", std::nullopt;
    if (outcome > 2 || !std::isfinite(res.levelTime)) return why = "the result is damaged", std::nullopt;
    res.outcome = static_cast<Outcome>(outcome);
    if (!r.atEnd()) return why = "the file has bytes after its result", std::nullopt;
    return out;
}

std::optional<Replay> readFile(const std::filesystem::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot open " + file.string();
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    // tellg gives -1 when the seek or the query fails, which the size test below refuses along
    // with files over 64 MiB.
    const std::streamoff size = in.tellg();
    // A replay of the longest ride is far below this.
    if (size < 0 || size > (64 << 20)) {
        why = "not a replay file (too large)";
        return std::nullopt;
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and goes to decode, which says it is not a replay file.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        why = "cannot read " + file.string();
        return std::nullopt;
    }
    return decode(bytes, why);
}

bool writeFile(const std::filesystem::path& file, const Replay& r, std::string& why) {
    const std::vector<uint8_t> bytes = encode(r);
    std::error_code ec;
    // The error is not looked at: if the folder is not there afterwards, open fails and gives the
    // reason.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path tmp = file.parent_path() / ("." + file.filename().string() + ".part");
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot write " + tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    // write may take just part of the bytes, so the loop goes on from `done`. An interrupted call
    // is repeated; another error, or no progress, ends the loop.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // fsync comes before the rename, so the name does not move to data still waiting to be
    // written.
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    // Kept before close, which may change errno, so the message gives the reason of the failed
    // write or fsync.
    const int err = errno;
    ::close(fd);
    if (!written) {
        why = "cannot write " + tmp.string() + ": " + std::strerror(err);
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        why = "cannot replace " + file.string() + ": " + ec.message();
        // `why` is built before this call, which reuses ec and overwrites the rename's error.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

namespace {
constexpr uint64_t kFnvBasis = 1469598103934665603ull;
// Takes the hash so far and returns it carried on, so hashing two files in turn equals hashing
// their bytes joined together.
uint64_t fnv(uint64_t h, const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<uint8_t>(p[i]);
        h *= 1099511628211ull;
    }
    return h;
}
std::optional<std::string> readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    // The last block is usually short: read then reports failure although gcount is above 0, so
    // the loop condition tests both. An empty file gives an empty string, distinct from nothing
    // for one that cannot be opened.
    char block[16384];
    while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, static_cast<size_t>(in.gcount()));
    return bytes;
}
// Whether a file's text could have a "template" key: written plainly, or with
// escapes (the only ones that could spell a letter are \u ones). Any other
// file is made from no template, whatever it holds, and needs no parsing.
bool mayNameATemplate(const std::string& text) {
    return text.find("\"template\"") != std::string::npos || text.find("\\u") != std::string::npos;
}
}  // namespace

std::optional<uint64_t> hashFile(const std::filesystem::path& file) {
    const auto bytes = readAll(file);
    if (!bytes) return std::nullopt;
    return fnv(kFnvBasis, bytes->data(), bytes->size());
}

// Folds the bytes of each file in the chain into one hash, going from a file to the template it
// names until one names none.
std::optional<uint64_t> hashTemplate(const std::filesystem::path& file,
                                     const std::function<std::filesystem::path(const std::string&)>& resolve) {
    uint64_t h = kFnvBasis;
    std::filesystem::path at = file;
    // A chain of templates is short; the bound stops a loop of them.
    for (int depth = 0; depth < 8; ++depth) {
        const auto bytes = readAll(at);
        if (!bytes) return std::nullopt;
        h = fnv(h, bytes->data(), bytes->size());
        if (!mayNameATemplate(*bytes)) return h;
        // Text that is not valid JSON yields a value that is no object, so the chain ends there
        // with the bytes already counted.
        const nlohmann::json j = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
        if (!j.is_object() || !j.contains("template") || !j["template"].is_string()) return h;
        at = resolve(j["template"].get<std::string>());
        if (at.empty()) return std::nullopt;
    }
    // Reached after eight files that each name another. The hash so far is returned, so a loop of
    // templates still gives the same value for the same files.
    return h;
}

}  // namespace replay
