/*
 * Looks for the result dialogs on every physics step and puts the rider's picture into their image
 * slots. Once both slots are bound the step ends at the first test, until one of them empties
 * again.
 */
#include "profile/carryPic.h"

#include "engine/GameObject.h"
#include "foundation/SingleCopy.h"
#include "gameplay/ResultSequence.h"
#include "ui/RawImage.h"

engine::Ref<carryPic> carryPic::instance;

void carryPic::Awake() {
    if (!keepSingleCopy(instance, *this, DuplicateRemoval::ObjectAtOnce)) return;
}

void carryPic::setProfPic() {
    if (compDlgPic && failDlgPic) return;
    CompFailSet* dialogs = CompFailSet::instance.get();
    if (!dialogs) return;
    auto bind = [&](engine::Ref<ui::RawImage>& slot, const engine::Ref<engine::GameObject>& picture) {
        slot = picture ? picture->GetComponent<ui::RawImage>() : nullptr;
        // The slot is bound even when profilePic is empty; only the texture and colour are left
        // alone.
        if (!slot || profilePic.empty() || slot->texture == profilePic) return;
        slot->texture = profilePic;
        slot->color = engine::Color{1, 1, 1, 1};  // the picture in its own colours
    };
    bind(compDlgPic, dialogs->compDlgPic);
    bind(failDlgPic, dialogs->failDlgPic);
}
