/*
 * Writes one info log line for each visibility callback.
 */
#include "decor/rendererCheck.h"

#include <spdlog/spdlog.h>

void rendererCheck::OnBecameVisible() { spdlog::info("Visible Called...."); }
void rendererCheck::OnBecameInvisible() { spdlog::info("InVisible Called...."); }
