/*
 * Forwards the two scene button actions to the current panel controller. It is looked up at each
 * press, so with no controller the press only leaves a log line.
 */
#include "services/CrosspromoCallBacks.h"

#include <spdlog/spdlog.h>

#include "services/CrossPromController.h"

void CrosspromoCallBacks::LoadAd() {
    spdlog::info("load ad");
    if (CrossPromController* c = CrossPromController::instance.get())
        c->InvokeNewAd();
    else
        spdlog::info("cross-promotion: no panel controller; load ad skipped");
}

void CrosspromoCallBacks::DestroyAd() {
    spdlog::info("quit ad");
    if (CrossPromController* c = CrossPromController::instance.get())
        c->OnQuitClick();
    else
        spdlog::info("cross-promotion: no panel controller; quit ad skipped");
}
