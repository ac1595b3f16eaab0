/*
 * Hands the countdown from one step's object to the next, telling the final step by its object's
 * name.
 */
#include "decor/ForAnim.h"

#include "audio/AudioSystem.h"
#include "engine/Time.h"

void ForAnim::callOther() {
    if (gameObject().name == "GO") {
        engine::GameTime::setTimeScale(1.f);
        audio::AudioListener::setVolume(1.f);
    }
    gameObject().SetActive(false);
    // With no next step the chain simply ends here.
    if (engine::GameObject* next = nextGo.get()) next->SetActive(true);
}
