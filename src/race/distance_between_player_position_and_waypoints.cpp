/*
 * Each frame Update compares the bike's distance and heading with the waypoint at `current`, then
 * advances, steps back, searches for the nearest waypoint or schedules that search. The outcome is
 * held in `current` and `right_direcion`, from which the warning and the turn signs are set at the
 * end of the frame. Start must run first, since it counts the route and finds the controller;
 * checkWiring guards every later frame.
 */
#include "race/distance_between_player_position_and_waypoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"
#include "ui/Text.h"
#include "vehicle/player_movement.h"

using Tracker = distance_between_player_position_and_waypoints;

engine::Ref<Tracker> Tracker::instance;

namespace {

constexpr const char* kSearchOp = "invoked_func_to_calculate_distance";
constexpr int kDefaultLaps = 2;

using Span = std::pair<int, int>;  // inclusive range of waypoint indices

// The stretches of the route on which each turn sign is up; the same in
// every track scene.
constexpr std::array<Span, 2> kRight45 = {{{12, 21}, {68, 71}}};
constexpr std::array<Span, 4> kLeft45 = {{{33, 34}, {54, 55}, {62, 63}, {161, 162}}};
constexpr std::array<Span, 4> kRight90 = {{{41, 44}, {47, 51}, {82, 88}, {158, 159}}};
constexpr std::array<Span, 5> kLeft90 = {{{28, 30}, {75, 76}, {135, 137}, {141, 143}, {168, 177}}};
constexpr std::array<Span, 3> kRight180 = {{{101, 107}, {147, 153}, {189, 200}}};
constexpr std::array<Span, 1> kLeft180 = {{{113, 116}}};

template <size_t N>
bool inSpans(const std::array<Span, N>& spans, int i) {
    for (const auto& [from, to] : spans)
        if (i >= from && i <= to) return true;
    return false;
}

// Angle in degrees (0 to 180) between two directions, to a thousandth of a
// degree: turning rotations set in whole degrees into directions and back
// strays by some hundred-thousandths, and the reach and heading tests compare
// against whole degrees (89 and 90), so a bike set at 90 degrees to a
// waypoint must read as 90, not as 90.00001.
float angleBetween(const engine::Vec3& a, const engine::Vec3& b) {
    const double len = std::sqrt(static_cast<double>(glm::dot(a, a)) * glm::dot(b, b));
    if (len < 1e-12) return 0.f;
    const double c = std::clamp(static_cast<double>(glm::dot(a, b)) / len, -1.0, 1.0);
    return static_cast<float>(std::round(glm::degrees(std::acos(c)) * 1000.0) / 1000.0);
}

void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get()) g->SetActive(on);
}

// One sign against its stretches: up while `current` is on one, down after.
template <size_t N>
void driveSign(const std::array<Span, N>& spans, int current, bool& flag,
               const engine::Ref<engine::GameObject>& sign) {
    const bool on = inSpans(spans, current);
    if (on && !flag) {
        flag = true;
        show(sign, true);
    } else if (!on && flag) {
        flag = false;
        show(sign, false);
    }
}

}  // namespace

void Tracker::Start() {
    instance = this;
    current = 1;
    points_covered = 0;
    invoked_one_time = false;
    laps_completed = 0;
    current_lap = 0;
    total_waypoints = waypoint_parent ? waypoint_parent->transform().childCount() : 0;
    pm = gameObject().GetComponent<player_movement>();
    // Nine tenths of the route, truncated: 205 waypoints give 184.5, so 184, and is_lap_completed
    // first holds at 185 points.
    points_to_cover =
        static_cast<int>(static_cast<float>(total_waypoints) / 100.f * 90.f);
    prefs::PrefsStore& store = world().prefs();
    total_laps =
        store.GetInt(keys::withMode(keys::Laps, store.GetString(keys::ModeSel)), kDefaultLaps);
    checkWiring();
}

bool Tracker::checkWiring() {
    const char* why = nullptr;
    if (!waypoint_parent)
        why = "no waypoint parent";
    else if (total_waypoints < 2)
        why = "fewer than two waypoints";
    else if (!pm)
        why = "no player_movement on its object";
    // Judged afresh on each call, so a reference lost during the race idles the tracker from the
    // next frame; idleLogged_ is never cleared, which keeps the log to one line.
    idle_ = why != nullptr;
    if (idle_ && !idleLogged_) {
        spdlog::warn("waypoint tracker on '{}' stays idle: {} ({} waypoints)", gameObject().name,
                     why, total_waypoints);
        idleLogged_ = true;
    }
    return !idle_;
}

engine::GameObject* Tracker::waypoint(int index) const {
    engine::GameObject* parent = waypoint_parent.get();
    if (!parent) return nullptr;
    engine::Transform* t = parent->transform().GetChild(index);
    return t ? &t->gameObject() : nullptr;
}

bool Tracker::sceneCountsPoints() const {
    // The first counted waypoint is 8 in Level_1 and Level_2, 11 in Level_3 and 9 in Level_4; in
    // other scenes passing a waypoint adds no points.
    const std::string& scene = world().scenes().GetActiveScene().name;
    if (scene == "Level_1" || scene == "Level_2") return current > 7;
    if (scene == "Level_3") return current > 10;
    if (scene == "Level_4") return current > 8;
    return false;
}

void Tracker::cancelSearch() {
    CancelInvoke(kSearchOp);
    invoked_one_time = false;
}

void Tracker::stepBack() {
    // Index 0 wraps to the end of the loop: with 200 waypoints, 0 becomes 199.
    current = current == 0 ? total_waypoints - 1 : current - 1;
    if (points_covered > 0) points_covered -= 1;
    right_direcion = false;
    cancelSearch();
}

void Tracker::Update() {
    if (!checkWiring()) return;
    engine::GameObject* wp = waypoint(current);
    if (!wp) {
        // The route lost waypoints since the start, or `current` was set
        // outside it: nothing to head for this frame.
        current_waypoint = nullptr;
        return;
    }
    current_waypoint = wp;
    // On waypoints 69 to 92 the reach is 150, so a bike facing back triggers the immediate search
    // from 300 away; elsewhere these are 35 and 70.
    threshold = (current >= kWideFrom && current <= kWideTo) ? kWideThreshold : kThreshold;

    const engine::Vec3 pos = transform().position();
    const float d = glm::distance(pos, wp->transform().position());
    const float a = angleBetween(transform().forward(), wp->transform().forward());
    const float reach = static_cast<float>(threshold);

    if (d < reach) {
        if (a < 89.f) {
            // Uses the index before it advances: on lap 2 of a 200-waypoint route, waypoint 11
            // gives 11 + 200 * 1 = 211.
            if (sceneCountsPoints())
                points_covered = current + total_waypoints * (current_lap - 1);
            right_direcion = true;
            current = (current + 1) % total_waypoints;
        }
        // Being within reach ends the stray spell at any angle, so a pending search cannot move
        // `current` and the next spell gets its full delay.
        cancelSearch();
    } else if (a <= 90.f) {
        // Heading the route's way but away from the waypoint.
        show(wrong_way, false);
        // The flag stays set after the search has run, so one spell schedules one search; without
        // it every frame would queue another.
        if (!invoked_one_time) {
            invoked_one_time = true;
            Invoke(kSearchOp, kSearchDelay);
        }
    } else if (d >= 2.f * reach) {
        // Facing back at twice the reach or more, the nearest waypoint is looked up at once;
        // closer than that, the target moves back one waypoint per frame.
        invoked_func_to_calculate_distance();
    } else {
        stepBack();
    }

    // While the rider is alive this overrides the hide above; in the death state the warning stays
    // as the branches left it.
    if (pm && pm->current_state != player_movement::state::death) show(wrong_way, !right_direcion);
    if (show_turn_indigator) updateTurnSigns();
}

void Tracker::invoked_func_to_calculate_distance() {
    if (!pm || pm->current_speed <= kSearchMinSpeed) return;
    engine::GameObject* parent = waypoint_parent.get();
    if (!parent) return;
    const engine::Vec3 pos = transform().position();
    // The route may have lost children since Start counted them; the smaller count keeps i inside
    // both.
    const int n = std::min(total_waypoints, parent->transform().childCount());
    // A waypoint 1000 or more away is never picked, and if none is nearer `current` stays as it
    // was; on a tie the lower index wins.
    float best = kSearchRange;
    for (int i = 0; i < n; ++i) {
        const float d = glm::distance(pos, parent->transform().GetChild(i)->position());
        if (d < best) {
            best = d;
            current = i;
        }
    }
}

void Tracker::updateTurnSigns() {
    if (!right_direcion) {
        // The flags are cleared along with the signs; a flag left set would make driveSign take
        // its sign for shown and not raise it again.
        in_45dgree_turn_left = in_45dgree_turn_right = false;
        in_90dgree_turn_left = in_90dgree_turn_right = false;
        in_180dgree_turn_left = in_180dgree_turn_right = false;
        show(left_turn_45, false);
        show(right_turn_45, false);
        show(left_turn_90, false);
        show(right_turn_90, false);
        show(right_turn_180, false);
        show(left_turn_180, false);
        return;
    }
    // No waypoint index lies in two of the tables, so these calls raise at most one of the six
    // signs.
    driveSign(kRight45, current, in_45dgree_turn_right, right_turn_45);
    driveSign(kLeft45, current, in_45dgree_turn_left, left_turn_45);
    driveSign(kRight90, current, in_90dgree_turn_right, right_turn_90);
    driveSign(kLeft90, current, in_90dgree_turn_left, left_turn_90);
    driveSign(kRight180, current, in_180dgree_turn_right, right_turn_180);
    driveSign(kLeft180, current, in_180dgree_turn_left, left_turn_180);
}

// From 0 this gives lap 1, which makes the lap term of the points formula zero, so points start
// from the bare waypoint index.
void Tracker::race_start() { current_lap += 1; }

void Tracker::lap_completed() {
    laps_completed += 1;
    current_lap += 1;
    if (ui::Text* t = current_lap_text.get()) t->text = std::to_string(current_lap);
}

void Tracker::moving_wrong_way() { current_lap -= 1; }

engine::Vec3 Tracker::get_position() const {
    engine::GameObject* wp = waypoint(current);
    return wp ? wp->transform().position() : engine::Vec3(0.f);
}

engine::Vec3 Tracker::get_rotation() const {
    engine::GameObject* wp = waypoint(current);
    return wp ? wp->transform().localEulerAngles() : engine::Vec3(0.f);
}
