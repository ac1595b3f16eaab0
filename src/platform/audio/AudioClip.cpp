/*
 * Turns WAV bytes into clips and later hands out their samples. fromWav walks the chunk list and
 * takes down the format and where the samples lie; loadFrom reads a whole file, has it parsed
 * without keeping the samples, then notes the path. That path decides what readSamples does: with
 * one it goes back to the file at fileOffset, without one it copies the samples held in memory.
 */
#include "audio/AudioClip.h"

#include <cstring>
#include <fstream>

#include "engine/Assets.h"

namespace audio {

namespace {
// The top byte is widened to unsigned first, since shifting it by 24 as an int could reach the
// sign bit.
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromWav(const std::vector<uint8_t>& b, std::string name,
                                              std::string& error, bool keepSamples) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
        error = name + ": not a WAV file";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    bool haveFmt = false, haveData = false;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint32_t len = u32(&b[pos + 4]);
        const size_t body = pos + 8;
        // body is at most b.size() here, so the subtraction cannot wrap. A chunk that is cut short
        // is not recorded.
        if (len > b.size() - body) break;  // truncated chunk
        if (!std::memcmp(&b[pos], "fmt ", 4) && len >= 16) {
            const uint16_t format = u16(&b[body]);
            clip->channels = u16(&b[body + 2]);
            // A rate above 2147483647 turns negative in this cast and is refused by the check
            // below.
            clip->sampleRate = static_cast<int>(u32(&b[body + 4]));
            const uint16_t bits = u16(&b[body + 14]);
            if (format != 1 || bits != 16 || clip->channels < 1 || clip->channels > 2 ||
                clip->sampleRate <= 0) {
                error = clip->name + ": only 16-bit PCM mono or stereo is supported";
                return nullptr;
            }
            haveFmt = true;
        } else if (!std::memcmp(&b[pos], "data", 4)) {
            clip->fileOffset = body;
            // Counts single samples across both channels: 8 bytes of stereo are 4 samples, or 2
            // frames.
            clip->fileSamples = len / 2;
            if (keepSamples) {
                clip->samples.resize(len / 2);
                for (size_t i = 0; i < clip->samples.size(); ++i)
                    clip->samples[i] = static_cast<int16_t>(u16(&b[body + i * 2]));
            }
            haveData = true;
        }
        // Chunks start on even offsets: a body at 20 with length 5 puts the next header at 26, not
        // 25.
        pos = body + len + (len & 1);
    }
    if (!haveFmt || !haveData) {
        error = clip->name + ": WAV file without format or data";
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::loadFrom(engine::Assets&, const std::filesystem::path& file,
                                               std::string& error) {
    // In one read: byte by byte through a stream iterator, the scenes' clips
    // took most of a scene's load.
    std::string raw;
    if (!engine::Assets::readFile(file, raw, error)) return nullptr;
    const std::vector<uint8_t> bytes(raw.begin(), raw.end());
    auto clip = fromWav(bytes, file.stem().string(), error, false);
    // Once this path is set, sampleCount() and readSamples() go by the file instead of the empty
    // `samples`.
    if (clip) clip->file = file;
    return clip;
}

std::vector<int16_t> AudioClip::readSamples(std::string& error) const {
    if (file.empty()) return samples;
    std::vector<int16_t> out(fileSamples);
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(fileOffset));
    // Read straight into the samples' storage, then put each one together
    // from its two little-endian bytes (in place: sample i only reads its own).
    auto* bytes = reinterpret_cast<char*>(out.data());
    in.read(bytes, static_cast<std::streamsize>(out.size() * 2));
    if (!in || static_cast<size_t>(in.gcount()) != out.size() * 2) {
        error = file.string() + ": the sound's samples can no longer be read";
        return {};
    }
    const auto* u = reinterpret_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(u16(u + i * 2));
    return out;
}

}  // namespace audio
