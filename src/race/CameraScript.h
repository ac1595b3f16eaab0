#pragma once
// A free camera moved and turned in the physics step while an on-screen
// button is held: the last button pressed wins until BtnStop.
#include "engine/Component.h"

class CameraScript : public engine::Component {
public:
    enum class Move : int { None = 0, Forward = 1, Backward = 2, Left = 3, Right = 4 };

    float speed = 2.f;           // units per second
    float angularSpeed = 100.f;  // degrees per second
    float m_totalXAngleDeg = 0.f;
    float m_totalYAngleDeg = 0.f;
    Move m_move = Move::None;

    void Start() override;
    void FixedUpdate() override;

    void OnBtnForwDown() { m_move = Move::Forward; }
    void OnBtnBackDown() { m_move = Move::Backward; }
    void OnBtnLeftDown() { m_move = Move::Left; }
    void OnBtnRightDown() { m_move = Move::Right; }
    void BtnStop() { m_move = Move::None; }
};
