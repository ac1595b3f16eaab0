#include "foundation/FoundationTypes.h"

#include "engine/Registry.h"
#include "foundation/CoroutineHandler.h"
#include "foundation/fadeInOut.h"

void registerFoundationTypes(engine::Registry& reg) {
    reg.add<fadeInOut>("fadeInOut")
        .field("FadeImage", &fadeInOut::FadeImage)
        .field("fadein", &fadeInOut::fadein)
        .field("fadeout", &fadeInOut::fadeout)
        .op("FadeIn", &fadeInOut::FadeIn)
        .op("FadeOut", &fadeInOut::FadeOut);
    reg.add<CoroutineHandler>("CoroutineHandler");
}
