/*
 * Enabling the object starts a routine that looks up the sound director only after the delay.
 */
#include "race/arrowSound.h"

#include "foundation/GameMusicSetter.h"

void arrowSound::OnEnable() { StartCoroutine("justForDelay", justForDelay()); }

engine::Routine arrowSound::justForDelay() {
    co_await engine::WaitForSeconds{kDelay};
    if (GameMusicSetter* music = GameMusicSetter::instance.get()) music->arrowWooshPlay();
}
