/*
 * Makes AudioSource known to the engine's registry: its settings as named fields, and Play and
 * Stop as operations. The names are strings, so renaming a member leaves them unchanged.
 */
#include "audio/AudioTypes.h"

#include "audio/AudioSource.h"
#include "engine/Registry.h"

namespace audio {

void registerAudioTypes(engine::Registry& reg) {
    reg.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop);
}

}  // namespace audio
