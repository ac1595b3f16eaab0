#pragma once
// The arcade bike of the waypoint-loop scenes. No wheel physics: the object
// carries one signed speed along its forward axis and is moved each frame by
// its capsule character mover. Steering turns the object's yaw and leans the
// separate visual model; rider clips follow the speed.
#include <string_view>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Registry;
}
namespace ui {
class Text;
class Image;
}  // namespace ui
namespace anim {
class Animation;
}
namespace physics {
class CharacterController;
}

class player_movement : public engine::Component {
public:
    enum class state : int { alive = 0, death = 1, lap_complete = 2, colliding_with_safety_rails = 3 };

    state current_state = state::alive;
    static bool once;
    float max_speed = 0.f;
    float max_speed_at_grass = 0.f;
    float max_speed_at_stones = 0.f;
    float break_power = 0.f;
    float skid_break_intensity = 0.f;
    float acceleration = 0.f;
    float max_acceleration = 0.f;
    float current_speed = 0.f;
    float turn_angle = 0.f;
    float bend_angle = 0.f;
    float max_turn_angle = 0.f;
    engine::Ref<engine::GameObject> animation_obj;
    engine::Ref<engine::GameObject> hard_break_particle;
    engine::Ref<engine::GameObject> bike;
    engine::Ref<engine::GameObject> backlight1;
    engine::Ref<engine::GameObject> backlight2;
    bool platform_is_desktop = false;
    bool normal_breaks = false;
    bool skid_break = false;
    bool speed_up = false;
    bool at_grass = false;
    bool at_stones = false;
    bool standing_flag = false;
    bool boosted_flag = false;
    engine::Ref<ui::Text> speed;
    engine::Ref<ui::Text> speed1;
    engine::Ref<ui::Image> needle;
    engine::Ref<engine::GameObject> breaklightImg;
    engine::Ref<engine::GameObject> AcclightImg;
    static bool isbreak;
    int tempspeed = 0;
    int mytempSpeed = 0;

    void Start() override;
    void Update() override;

    // Pedals (press and release events of the scene's controls).
    void speed_up_enter();
    void speed_up_exit();
    void apply_break();
    void release_break();
    void apply_skid_break();
    void release_skid_break();

    // State changes (the scene's contact and race events).
    void colliding_with_safety_guard();
    void no_more_colliding_with_safety_guard();
    void death_happned();
    void race_complete();
    void set_speed_as_being_hit_by_opponent(int s);

    bool is_player_dead() const { return current_state == state::death; }
    bool either_death_or_decrease_speed() const { return current_speed >= 70.f; }
    bool decrease_morespeed_or_not() const { return current_speed > 0.f; }

    void apply_friction_function();
    void collision_decrease_speed();

    static float MapInterval(float val, float srcMin, float srcMax, float dstMin, float dstMax);

    // How far the brake lets the bike roll backwards, and how fast it gets there.
    static constexpr float kReverseLimit = -1.5f;
    static constexpr float kReverseCreep = 0.3f;

private:
    friend void registerVehicleTypes(engine::Registry& reg);

    // One frame's pieces, in the order Update runs them.
    void speedometer();
    void alive_speed_step();
    void speed_bands();
    void steering();
    void boost_and_standing();
    void riding_clip_recovery();

    // Speed steps (each ends with adopt_speed).
    void adopt_speed();
    void break_function();
    void skid_break_function();
    void speed_manager_function();
    void apply_break_after_death();
    void race_complete_func();
    void straighten_bike();

    // Rider clips.
    void enter_in_boosted_state();
    void exit_from_boosted_state();
    void invoked_in_boosted();
    void running();
    void standing();
    void backCamSwitch() {}

    anim::Animation* rider();
    bool playing(std::string_view clip);
    void cross_fade(std::string_view clip, float seconds);
    void play(std::string_view clip);
    float clip_length(std::string_view clip);
    static void show(const engine::Ref<engine::GameObject>& go, bool on);

    float dt_ = 0.f;
    engine::Ref<physics::CharacterController> mover_;
};
