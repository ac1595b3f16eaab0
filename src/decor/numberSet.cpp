/*
 * Reacts to a number tile entering the trigger: checks that its strip belongs to this picker,
 * resizes the listed tiles, then stores the number. Resizing comes before the picker's kind is
 * examined, so a picker with another tag still highlights but stores nothing.
 */
#include "decor/numberSet.h"

#include <charconv>
#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "physics/Collider.h"
#include "prefs/PrefsStore.h"

std::optional<int> numberSet::parseTag(std::string_view tag) {
    // std::from_chars accepts a leading minus but no plus, so the plus is removed first.
    if (!tag.empty() && tag.front() == '+') tag.remove_prefix(1);
    if (tag.empty()) return std::nullopt;
    int v = 0;
    const char* end = tag.data() + tag.size();
    const auto [ptr, ec] = std::from_chars(tag.data(), end, v);
    // Both tests are needed: "12a" parses as 12 but stops before the end, while a number too large
    // for int sets ec.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

void numberSet::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& tile = other.gameObject();
    const engine::Transform* strip = tile.transform().parent();
    // Ignores tiles of another picker's strip and colliders that have no parent.
    if (!strip || !strip->gameObject().CompareTag(gameObject().tag)) return;
    for (const auto& ref : number) {
        ui::Image* img = ref.get();
        if (!img) continue;
        // The entering tile is recognised by comparing its tag with the listed object's name, so
        // the two must match exactly.
        if (tile.tag == img->gameObject().name) tile.transform().setLocalScale(engine::Vec3(0.9f));
        else img->transform().setLocalScale(engine::Vec3(0.7f));
    }
    std::string_view prefix;
    if (gameObject().CompareTag("opp")) prefix = keys::Opponents;
    else if (gameObject().CompareTag("lap")) prefix = keys::Laps;
    else return;
    const std::optional<int> n = parseTag(tile.tag);
    if (!n) {
        spdlog::warn("numberSet: tile '{}' has the tag '{}', not a number; nothing stored", tile.path(),
                     tile.tag);
        return;
    }
    prefs::PrefsStore& store = world().prefs();
    // The key joins the prefix with the selected mode, so each mode keeps its own opponents and
    // laps.
    store.SetInt(keys::withMode(prefix, store.GetString(keys::ModeSel)), *n);
}
