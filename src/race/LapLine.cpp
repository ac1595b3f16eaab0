/*
 * Turns contacts with the line into race start, completed laps and finish. A contact by the rider
 * leads to crossed(), which starts the race the first time and later asks lapCovered() whether the
 * lap counts; the last lap leads on to finish(). started_ and finished_ only ever go from false to
 * true, so one component runs one race.
 */
#include "race/LapLine.h"

#include <algorithm>
#include <cstdio>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "physics/Collider.h"
#include "race/RaceClock.h"
#include "race/distance_between_player_position_and_waypoints.h"
#include "ui/Text.h"
#include "vehicle/player_movement.h"

distance_between_player_position_and_waypoints* LapLine::tracker() const {
    engine::GameObject* r = rider.get();
    return r ? r->GetComponent<distance_between_player_position_and_waypoints>() : nullptr;
}

player_movement* LapLine::bike() const {
    engine::GameObject* r = rider.get();
    return r ? r->GetComponent<player_movement>() : nullptr;
}

bool LapLine::lapCovered() const {
    const auto* t = tracker();
    if (!t) return false;
    const int before = std::max(0, t->return_current_lap() - 1);
    // With points_to_cover 8 and 10 waypoints, lap 2 has one whole lap before it, so the count
    // must pass 8 + 10 = 18.
    return t->get_points_covered() > t->points_to_cover + t->total_waypoints * before;
}

void LapLine::Update() {
    // The lap count is read by the tracker when it starts.
    const auto* t = tracker();
    // shownTotal_ begins at -1, so even a total of 0 is written once; afterwards the text changes
    // only with the total.
    if (t && t->total_laps != shownTotal_) {
        shownTotal_ = t->total_laps;
        if (ui::Text* txt = totalLapsText.get()) txt->text = "/" + std::to_string(shownTotal_);
    }
}

void LapLine::OnTriggerEnter(engine::Collider& other) {
    if (rider.get() != &other.gameObject()) return;
    crossed();
}

void LapLine::crossed() {
    auto* t = tracker();
    if (!t || finished_) return;
    engine::GameObject* r = rider.get();
    // Only along the line's way.
    if (glm::dot(r->transform().forward(), transform().forward()) <= 0.f) return;
    const double now = world().time().time;
    if (!started_) {
        started_ = true;
        lapStart_ = now;
        t->race_start();
        if (engine::GameObject* c = clock.get())
            if (auto* rc = c->GetComponent<RaceClock>()) rc->Begin();
        engine::invokeAll(onStart);
        return;
    }
    // A crossing that comes too early leaves lapStart_ alone, so the lap's time keeps running. The
    // test must come before lap_completed, which moves the tracker on to the next lap.
    if (!lapCovered()) {
        spdlog::info("lap line: crossed with {} of the lap's waypoints covered", t->get_points_covered());
        return;
    }
    laps_.push_back(now - lapStart_);
    lapStart_ = now;
    t->lap_completed();
    engine::invokeAll(onLap);
    if (t->either_covered_all_laps()) finish();
}

void LapLine::finish() {
    // Set first, so that a crossing caused by anything below is ignored.
    finished_ = true;
    auto* t = tracker();
    if (player_movement* pm = bike()) pm->race_complete();
    std::string time;
    if (engine::GameObject* c = clock.get())
        if (auto* rc = c->GetComponent<RaceClock>()) {
            // Halt refreshes the text before stopping, so it has to run before the text is copied
            // for the panel.
            rc->Halt();
            if (rc->text) time = rc->text->text;
        }
    // The tracker's label has moved on to a lap that is not ridden.
    if (t && t->current_lap_text) t->current_lap_text->text = std::to_string(t->total_laps);
    if (engine::GameObject* p = finishPanel.get()) p->SetActive(true);
    if (ui::Text* f = finishTime.get()) f->text = time;
    if (ui::Text* b = bestLap.get(); b && !laps_.empty()) {
        const double best = *std::min_element(laps_.begin(), laps_.end());
        char buf[64];
        // A best lap of 75.5 s gives 1 minute and 15.5 seconds, shown as "01 : 15.50".
        std::snprintf(buf, sizeof buf, "Best lap %02d : %05.2f", static_cast<int>(best) / 60,
                      best - 60.0 * (static_cast<int>(best) / 60));
        b->text = buf;
    }
    engine::invokeAll(onFinish);
}
