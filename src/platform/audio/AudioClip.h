#pragma once
// A sound loaded from a 16-bit PCM WAV file under the assets folder.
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
    std::vector<int16_t> samples;  // interleaved

    float length() const {
        return sampleRate > 0 && channels > 0
                   ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate * channels)
                   : 0.f;
    }

    static std::shared_ptr<AudioClip> loadFrom(engine::Assets&, const std::filesystem::path& file,
                                               std::string& error);
    // Parses WAV bytes; null and an error for anything but PCM16 mono/stereo.
    static std::shared_ptr<AudioClip> fromWav(const std::vector<uint8_t>& bytes, std::string name,
                                              std::string& error);
};

}  // namespace audio
