/*
 * Start schedules loadMainMmenu by name, so the string must match it.
 */
#include "foundation/splashManager.h"

#include "engine/SceneManager.h"

void splashManager::Start() { Invoke("loadMainMmenu", kDelay); }

void splashManager::loadMainMmenu() { engine::SceneManager::LoadScene("MainMenu"); }
