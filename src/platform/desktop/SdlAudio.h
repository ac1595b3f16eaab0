#pragma once
// The desktop's sound output: SDL's audio device pulling the game's mix.
#include <string>

namespace audio {
class MixerBackend;
}

namespace desktop {

// Opens the named output device (empty: the default one) and feeds it from
// `mixer`. When none opens (a machine without a sound card) it says so in the
// log and the mixer stays silent.
void openSdlAudio(audio::MixerBackend& mixer, const std::string& deviceName = "");

}  // namespace desktop
