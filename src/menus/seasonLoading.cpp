/*
 * Fills the loading card from the preference store each time it is enabled. The season picks a
 * picture and title, the difficulty picks a badge, and the stored mode selects which rider and lap
 * counts are read.
 */
#include "menus/seasonLoading.h"

#include <array>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"

void seasonLoading::OnEnable() {
    prefs::PrefsStore& s = engine::World::current().prefs();
    const std::array<const std::string*, 6> pictures = {&s1, &s2, &s3, &s4, &s5, &s6};
    const std::array<engine::Ref<engine::GameObject>, 6> titles = {t1, t2, t3, t4, t5, t6};
    const int season = s.GetInt(keys::Season, 0);
    if (season >= 1 && season <= 6) {
        // Seasons count from 1, the arrays from 0: season 3 takes index 2, s3 and t3. The default
        // 0 fails the range test and leaves picture and titles alone.
        const auto i = static_cast<size_t>(season - 1);
        if (backImg) backImg->sprite = *pictures[i];
        if (titles[i]) titles[i]->SetActive(true);
    }

    const std::string d = s.GetString(keys::DifficultySel);
    if (d == keys::difficulty::Easy && easy) easy->SetActive(true);
    if (d == keys::difficulty::Medium && medium) medium->SetActive(true);
    if (d == keys::difficulty::Hard && hard) hard->SetActive(true);

    const std::string mode = s.GetString(keys::ModeSel);
    if (racers) racers->text = std::to_string(s.GetInt(keys::withMode(keys::Opponents, mode), 0));
    if (laps) laps->text = std::to_string(s.GetInt(keys::withMode(keys::Laps, mode), 0));
}
