/*
 * Polls Escape each frame; GetKey reports a held key, so Quit() can be called on several frames
 * running.
 */
#include "decor/GameControl.h"

#include "engine/Input.h"
#include "engine/World.h"

void GameControl::Update() {
    if (engine::Input::GetKey(engine::Key::Escape)) world().platform().Quit();
}
