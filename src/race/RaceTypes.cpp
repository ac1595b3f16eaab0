/*
 * Describes the race components to the engine's registry: a type is added under a string equal to
 * its C++ name, followed by the fields and operations that can be reached by name. The tracker's
 * lap counters and a tag's rider name are left out, because the components set them while running.
 * registerRaceTypes adds seven types itself and then hands the same registry to
 * registerRaceGlueTypes.
 */
#include "race/RaceTypes.h"

#include "engine/Registry.h"
#include "race/CameraScript.h"
#include "race/HideShowPlayer.h"
#include "race/RaceGlueTypes.h"
#include "race/TurnIndicators.h"
#include "race/arrowSound.h"
#include "race/distance_between_player_position_and_waypoints.h"
#include "race/showHeadInfo.h"
#include "race/startCamSetting.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "vehicle/player_movement.h"

void registerRaceTypes(engine::Registry& reg) {
    using D = distance_between_player_position_and_waypoints;
    // The search operation is private, so this relies on the header's friend declaration for
    // registerRaceTypes. Its string has to stay equal to kSearchOp in the tracker's source, the
    // name given to Invoke and CancelInvoke.
    reg.add<D>("distance_between_player_position_and_waypoints")
        .field("waypoint_parent", &D::waypoint_parent)
        .field("wrong_way", &D::wrong_way)
        .field("cam_handler", &D::cam_handler)
        .field("race_over_obj", &D::race_over_obj)
        .field("left_turn_45", &D::left_turn_45)
        .field("right_turn_45", &D::right_turn_45)
        .field("left_turn_90", &D::left_turn_90)
        .field("right_turn_90", &D::right_turn_90)
        .field("left_turn_180", &D::left_turn_180)
        .field("right_turn_180", &D::right_turn_180)
        .field("current_lap_text", &D::current_lap_text)
        .field("show_turn_indigator", &D::show_turn_indigator)
        .op("race_start", &D::race_start)
        .op("lap_completed", &D::lap_completed)
        .op("moving_wrong_way", &D::moving_wrong_way)
        .op("invoked_func_to_calculate_distance", &D::invoked_func_to_calculate_distance);

    using TI = TurnIndicators;
    // turnGuider is the object that carries the sign; the other seven fields are picture paths,
    // one for each operation.
    reg.add<TI>("TurnIndicators")
        .field("turnGuider", &TI::turnGuider)
        .field("left90", &TI::left90)
        .field("right90", &TI::right90)
        .field("left45", &TI::left45)
        .field("right45", &TI::right45)
        .field("zigzag", &TI::zigzag)
        .field("uturnRight", &TI::uturnRight)
        .field("uturnLeft", &TI::uturnLeft)
        .op("showleft45", &TI::showleft45)
        .op("showleft90", &TI::showleft90)
        .op("showleftUturn", &TI::showleftUturn)
        .op("showRight45", &TI::showRight45)
        .op("showRight90", &TI::showRight90)
        .op("showRightUturn", &TI::showRightUturn)
        .op("showzigzag", &TI::showzigzag);
    // No fields or operations: the delay is a compile-time constant and the sound starts from
    // OnEnable.
    reg.add<arrowSound>("arrowSound");

    using H = showHeadInfo;
    // showInfoFtn takes the race position as an int, unlike the two operations beside it, which
    // take nothing.
    reg.add<H>("showHeadInfo")
        .field("myCanvas", &H::myCanvas)
        .field("myName", &H::myName)
        .field("myPos", &H::myPos)
        .field("isShowinfo", &H::isShowinfo)
        .field("flagSprite", &H::flagSprite)
        .field("myflag", &H::myflag)
        .op("showInfoFtn", &H::showInfoFtn)
        .op("hideInfoFtn", &H::hideInfoFtn)
        .op("flagPicker", &H::flagPicker);
    using SC = startCamSetting;
    // cam0 is registered although no operation shows it, because each operation hides it.
    reg.add<SC>("startCamSetting")
        .field("cam0", &SC::cam0)
        .field("cam1", &SC::cam1)
        .field("cam2", &SC::cam2)
        .field("cam3", &SC::cam3)
        .field("playerCam", &SC::playerCam)
        .op("ActiveCam1", &SC::ActiveCam1)
        .op("ActiveCam2", &SC::ActiveCam2)
        .op("ActiveCam3", &SC::ActiveCam3)
        .op("ActivePlayerCam", &SC::ActivePlayerCam);
    reg.add<HideShowPlayer>("HideShowPlayer")
        .op("IsShow", &HideShowPlayer::IsShow)
        .op("ShowHidePlayerFtn", &HideShowPlayer::ShowHidePlayerFtn);
    using C = CameraScript;
    reg.add<C>("CameraScript")
        .field("speed", &C::speed)
        .field("angularSpeed", &C::angularSpeed)
        .op("OnBtnForwDown", &C::OnBtnForwDown)
        .op("OnBtnBackDown", &C::OnBtnBackDown)
        .op("OnBtnLeftDown", &C::OnBtnLeftDown)
        .op("OnBtnRightDown", &C::OnBtnRightDown)
        .op("BtnStop", &C::BtnStop);
    registerRaceGlueTypes(reg);
}
