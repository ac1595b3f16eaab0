/*
 * Declares the registration of the audio component with an engine registry.
 */
#pragma once
namespace engine {
class Registry;
}
namespace audio {
void registerAudioTypes(engine::Registry& reg);
}
