/*
 * Opens an SDL output device and makes the mixer its source. SDL's audio thread then calls pull(),
 * which has the mixer fill the buffer, while the mixer holds the closure that shuts the device. If
 * a step fails, the function logs it and returns with nothing attached.
 */
#include "desktop/SdlAudio.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "audio/MixerBackend.h"

namespace desktop {

namespace {
void pull(void* mixer, Uint8* stream, int bytes) {
    // A frame is two 16-bit channels, 4 bytes, so a 4096-byte buffer asks for 1024 frames.
    static_cast<audio::MixerBackend*>(mixer)->mix(reinterpret_cast<int16_t*>(stream), bytes / 4);
}
}  // namespace

void openSdlAudio(audio::MixerBackend& mixer, const std::string& deviceName) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("audio: no sound device could be opened ({}); playing on a silent device", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = audio::MixerBackend::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;  // 23 ms a pull
    want.callback = pull;
    // SDL keeps this bare pointer, so the mixer must outlive the open device.
    want.userdata = &mixer;
    // No changes allowed: SDL converts to what the device takes.
    const SDL_AudioDeviceID dev =
        SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want, nullptr, 0);
    if (!dev) {
        spdlog::warn("audio: no sound device could be opened ({}); playing on a silent device", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    const std::string name = deviceName.empty() ? std::string("default (") + (driver ? driver : "?") + ")" : deviceName;
    mixer.attachDevice(name, [dev] {
        SDL_CloseAudioDevice(dev);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    });
    // SDL opens devices paused; pulling starts only here, after the mixer has its device.
    SDL_PauseAudioDevice(dev, 0);
    spdlog::info("audio: playing on '{}'", name);
}

}  // namespace desktop
