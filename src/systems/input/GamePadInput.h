#pragma once

#include <cstdint>

#include "engine/math/Vec2.h"
#include "platform/pad/Pad.h"

namespace Framework
{
  // Button ids 0..13 as gameplay code passes them.
  enum EPadButton
  {
    PAD_BUTTON_A = 0,
    PAD_BUTTON_B,
    PAD_BUTTON_X,
    PAD_BUTTON_Y,
    PAD_BUTTON_UP,
    PAD_BUTTON_DOWN,
    PAD_BUTTON_LEFT,
    PAD_BUTTON_RIGHT,
    PAD_BUTTON_LEFT_SHOULDER,
    PAD_BUTTON_RIGHT_SHOULDER,
    PAD_BUTTON_LEFT_STICK,
    PAD_BUTTON_RIGHT_STICK,
    PAD_BUTTON_START,
    PAD_BUTTON_BACK,
    PAD_BUTTON_COUNT
  };

  // One of the four pads as the game reads it: the raw pad state of this frame
  // and the down flags of this and the previous update.
  class GamePadInput
  {
  public:
    static constexpr int16_t s_leftDeadzone = 7849;
    static constexpr int16_t s_rightDeadzone = 8689;
    static constexpr uint8_t s_triggerThreshold = 30;
    static const uint16_t s_buttonMasks[PAD_BUTTON_COUNT];

    explicit GamePadInput(int index = 0) : m_index(index) {}

    bool ButtonDown(int id) const;
    bool ButtonPressed(int id) const;
    bool Connected();
    bool InDeadzone(bool right) const;
    Vec2 LeftStick() const;
    Vec2 RightStick() const;
    float LeftTrigger() const;
    float RightTrigger() const;
    void Rumble(float left, float right);
    void SetRightStick(const Vec2 &stick);
    void ClearState();

    // The per-frame read: roll the down flags, read the pad (a failed read keeps the state).
    void Sample();

    int m_index;
    Platform::PadState m_state;
    bool m_previousDown[PAD_BUTTON_COUNT] = {};
    bool m_down[PAD_BUTTON_COUNT] = {};
  };
}
