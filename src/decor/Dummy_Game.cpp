/*
 * Drives the game clock and the scene manager from two button handlers.
 */
#include "decor/Dummy_Game.h"

#include "engine/SceneManager.h"
#include "engine/Time.h"

void Dummy_Game::OnBtnPause() {
    // Any scale other than 1 goes back to 1, so a clock at 0.5 resumes full speed rather than
    // pausing.
    engine::GameTime::setTimeScale(engine::GameTime::timeScale() != 1.f ? 1.f : 0.f);
}

void Dummy_Game::OnBtnRestart() {
    engine::SceneManager::LoadSceneAsync(engine::SceneManager::GetActiveScene().buildIndex);
}
