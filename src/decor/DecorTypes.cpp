/*
 * Enters the small scene components into the engine's registry, each under a string name with
 * pointers to the members it exposes. A field() call pairs a name with a data member; an op() call
 * pairs a name with a method that takes no arguments, such as a button handler or the end of an
 * animation. References that a component looks up itself in Awake or Start, and its running state,
 * are not listed. The function keeps nothing itself and only fills the registry it is given.
 */
#include "decor/DecorTypes.h"

#include "decor/DevFpsSwitch.h"
#include "decor/Dummy_Game.h"
#include "decor/FPS.h"
#include "decor/ForAnim.h"
#include "decor/GameControl.h"
#include "decor/GravityController.h"
#include "decor/MoveArrow.h"
#include "decor/MoveBalloons.h"
#include "decor/MoveBoxArrow.h"
#include "decor/MoveObjectStart.h"
#include "decor/ParticlesLife.h"
#include "decor/ROL.h"
#include "decor/RotateObject.h"
#include "decor/ScrollDot.h"
#include "decor/TestforGyro.h"
#include "decor/accelGlow.h"
#include "decor/animTest.h"
#include "decor/moveTo.h"
#include "decor/numberSet.h"
#include "decor/posTest.h"
#include "decor/rendererCheck.h"
#include "decor/scrollS.h"
#include "decor/wheelRotate.h"
#include "engine/Registry.h"

void registerDecorTypes(engine::Registry& reg) {
    // ---- glows, scrollers and spinners ----
    reg.add<accelGlow>("accelGlow")
        .field("accelGlowImg", &accelGlow::accelGlowImg)
        .op("glowOn", &accelGlow::glowOn)
        .op("glowOff", &accelGlow::glowOff);
    // A negative speed reverses the scroll, since the step is subtracted from the offset.
    reg.add<MoveArrow>("MoveArrow").field("speed", &MoveArrow::speed);
    reg.add<MoveBoxArrow>("MoveBoxArrow").field("speed", &MoveBoxArrow::speed);
    using B = MoveBalloons;
    // Min, Max and Speed serve x and z alike, so one object cannot have a different range on each
    // axis.
    reg.add<B>("MoveBalloons")
        .field("MoveOnX", &B::MoveOnX)
        .field("MoveOnY", &B::MoveOnY)
        .field("MoveOnZ", &B::MoveOnZ)
        .field("Min", &B::Min)
        .field("Max", &B::Max)
        .field("Speed", &B::Speed);
    reg.add<wheelRotate>("wheelRotate");
    using R = RotateObject;
    reg.add<R>("RotateObject")
        .field("Xaxis", &R::Xaxis)
        .field("Yaxis", &R::Yaxis)
        .field("Zaxis", &R::Zaxis)
        .field("IsInUpdate", &R::IsInUpdate)
        .field("speed", &R::speed)
        .field("IsInFixedUpdate", &R::IsInFixedUpdate);
    // The spring's velocity is not exposed: it is running state carried from frame to frame.
    reg.add<posTest>("posTest").field("target", &posTest::target).field("smoothTime", &posTest::smoothTime);
    reg.add<moveTo>("moveTo").field("goal", &moveTo::goal);
    // There is no field for the lifetime, as it is the constant kLife for each instance.
    reg.add<ParticlesLife>("ParticlesLife");
    // MovingObject needs one of the tags setRunning() knows, because the tag picks the component
    // to switch.
    reg.add<MoveObjectStart>("MoveObjectStart").field("MovingObject", &MoveObjectStart::MovingObject);

    // ---- menu helpers ----
    reg.add<ScrollDot>("ScrollDot")
        .field("YellowDot1", &ScrollDot::YellowDot1)
        .field("YellowDot2", &ScrollDot::YellowDot2)
        .field("ScrollBar", &ScrollDot::ScrollBar);
    reg.add<scrollS>("scrollS")
        .field("myScrollBar", &scrollS::myScrollBar)
        .field("startValue", &scrollS::startValue)
        .field("stopValue", &scrollS::stopValue);
    // Entries are matched to tiles by object name, not by position, so their order in the list
    // does not matter.
    reg.add<numberSet>("numberSet").field("number", &numberSet::number);
    // The last step can leave nextGo unset; callOther() then only hides its own object.
    reg.add<ForAnim>("ForAnim").field("nextGo", &ForAnim::nextGo).op("callOther", &ForAnim::callOther);

    // ---- read-outs and development aids ----
    reg.add<FPS>("FPS");
    reg.add<DevFpsSwitch>("DevFpsSwitch").field("readout", &DevFpsSwitch::readout);
    // Start() finds the label on its own object and the vehicle by a search of the world, so
    // nothing has to be wired.
    reg.add<TestforGyro>("TestforGyro");
    reg.add<animTest>("animTest").field("myAnim", &animTest::myAnim).field("leanText", &animTest::leanText);
    reg.add<rendererCheck>("rendererCheck");
    reg.add<GameControl>("GameControl")
        .field("onMobileOnly", &GameControl::onMobileOnly)
        .field("infoUI", &GameControl::infoUI);
    reg.add<Dummy_Game>("Dummy_Game")
        .op("OnBtnPause", &Dummy_Game::OnBtnPause)
        .op("OnBtnRestart", &Dummy_Game::OnBtnRestart);

    // ---- placeholders ----
    reg.add<GravityController>("GravityController");
    reg.add<ROL>("ROL");
}
