/*
 * Start takes over the camera's pitch and yaw and drops its roll; after that each physics step
 * applies whichever move the buttons last set. Turning changes the stored yaw and writes all three
 * angles back.
 */
#include "race/CameraScript.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

void CameraScript::Start() {
    const engine::Vec3 angles = transform().eulerAngles();
    m_totalXAngleDeg = angles.x;
    m_totalYAngleDeg = angles.y;
    transform().setEulerAngles({m_totalXAngleDeg, m_totalYAngleDeg, 0.f});
}

void CameraScript::FixedUpdate() {
    const float dt = engine::GameTime::deltaTime();
    engine::Transform& t = transform();
    switch (m_move) {
        case Move::Forward:
            t.setPosition(t.position() + t.forward() * speed * dt);
            break;
        case Move::Backward:
            t.setPosition(t.position() - t.forward() * speed * dt);
            break;
        case Move::Left:
            // At the default 100 degrees per second, a step of 0.02 s turns the camera by 2
            // degrees.
            m_totalYAngleDeg -= angularSpeed * dt;
            t.setEulerAngles({m_totalXAngleDeg, m_totalYAngleDeg, 0.f});
            break;
        case Move::Right:
            m_totalYAngleDeg += angularSpeed * dt;
            t.setEulerAngles({m_totalXAngleDeg, m_totalYAngleDeg, 0.f});
            break;
        case Move::None:
            break;
    }
}
