#pragma once
// A sound loaded from a 16-bit PCM WAV file under the assets folder.
//
// A clip loaded from its file keeps only its format and where its samples lie
// in the file: a scene names a few minutes of music of which it plays one
// track, and the sound device keeps its own copy of what it plays. The
// samples are read again when a device needs them (readSamples).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Assets;
}

namespace audio {

struct AudioClip {
    // A missing sound file leaves the field empty instead of failing the scene.
    static constexpr bool kOptionalAsset = true;

    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved; empty for a clip whose samples stay in its file

    // Where the samples of a clip loaded from a file are (empty path: in `samples`).
    std::filesystem::path file;
    size_t fileOffset = 0;   // bytes from the file's start to the first sample
    size_t fileSamples = 0;  // how many (interleaved) samples are there

    size_t sampleCount() const { return file.empty() ? samples.size() : fileSamples; }
    float length() const {
        return sampleRate > 0 && channels > 0
                   ? static_cast<float>(sampleCount()) / static_cast<float>(sampleRate * channels)
                   : 0.f;
    }
    // The interleaved samples: a copy of `samples`, or read from the file.
    // Empty and an error when the file no longer holds them.
    std::vector<int16_t> readSamples(std::string& error) const;

    static std::shared_ptr<AudioClip> loadFrom(engine::Assets&, const std::filesystem::path& file,
                                               std::string& error);
    // Parses WAV bytes; null and an error for anything but PCM16 mono/stereo.
    // With `keepSamples` false the clip only notes where its samples start
    // (fileOffset, fileSamples) and leaves `samples` empty.
    static std::shared_ptr<AudioClip> fromWav(const std::vector<uint8_t>& bytes, std::string name,
                                              std::string& error, bool keepSamples = true);
};

}  // namespace audio
