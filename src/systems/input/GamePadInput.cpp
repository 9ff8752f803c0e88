/*
 * Reads one pad's buttons, sticks and triggers from m_state, and drives its motors. Sample polls
 * the pad and keeps the buttons of the sample before, which ButtonPressed compares with the
 * current state to find a new press. Sticks and motors are converted between raw integers and
 * floats, and SetRightStick can write an aim into the state as if the pad had sent it.
 */
#include "systems/input/GamePadInput.h"

#include <cmath>
#include <set>

#include "engine/debug/TraceLog.h"
#include "engine/math/MathUtil.h"

namespace Framework
{
  // Indexed by button id, so the order is what callers' ids mean: id 4 tests bit 0x0001.
  const uint16_t GamePadInput::s_buttonMasks[PAD_BUTTON_COUNT] = {
    0x1000, 0x2000, 0x4000, 0x8000, 0x0001, 0x0002, 0x0004, 0x0008, 0x0100, 0x0200, 0x0040, 0x0080, 0x0010, 0x0020,
  };

  namespace
  {
    // Ids come from scripts too; a bad one is said once, not every frame it is polled.
    bool ValidButton(int id)
    {
      if (id >= 0 && id < PAD_BUTTON_COUNT)
        return true;
      // Shared by every pad, so a bad id is reported once in the whole run.
      static std::set<int> s_reported;
      if (s_reported.insert(id).second)
        Trace(TRACE_WARNING, "GamePadInput: button id %d is outside 0..13, never down", id);
      return false;
    }

    // Not a number (0/0 from a script) has no place in a 16-bit axis or motor.
    float Finite(float value) { return std::isnan(value) ? 0.0f : value; }

    float Trigger(uint8_t raw)
    {
      // The scale starts from zero, not from the threshold: the first value above it is already
      // (threshold + 1) / 255, and 255 gives 1.
      return raw <= GamePadInput::s_triggerThreshold ? 0.0f : static_cast<float>(raw) / 255.0f;
    }

    int16_t StickAxis(float value)
    {
      // Full deflection reaches the raw extremes, so readers that divide by
      // 32768 and test the dead zone see the keyboard aim as a pushed stick.
      float clamped = Clamp(Finite(value), -1.0f, 1.0f);
      return static_cast<int16_t>(clamped * 32767.0f);
    }

    uint16_t Motor(float strength)
    {
      // Half strength gives 32767, as the fraction is cut off.
      return static_cast<uint16_t>(Clamp(Finite(strength), 0.0f, 1.0f) * 65535.0f);
    }
  }

  bool GamePadInput::ButtonDown(int id) const
  {
    return ValidButton(id) && (m_state.m_gamepad.m_buttons & s_buttonMasks[id]) != 0;
  }

  // ButtonDown comes first because it checks the id before m_previousDown is indexed.
  bool GamePadInput::ButtonPressed(int id) const { return ButtonDown(id) && !m_previousDown[id]; }

  // Clears and polls the current state again, so an aim set through SetRightStick is lost; the
  // button history stays.
  bool GamePadInput::Connected()
  {
    ClearState();
    return Platform::PadGetState(static_cast<uint32_t>(m_index), &m_state) == Platform::PAD_SUCCESS;
  }

  bool GamePadInput::InDeadzone(bool right) const
  {
    int deadzone = right ? s_rightDeadzone : s_leftDeadzone;
    int x = right ? m_state.m_gamepad.m_thumbRX : m_state.m_gamepad.m_thumbLX;
    int y = right ? m_state.m_gamepad.m_thumbRY : m_state.m_gamepad.m_thumbLY;
    // Each axis is tested alone, so the zone is a square with its edges included.
    return x >= -deadzone && x <= deadzone && y >= -deadzone && y <= deadzone;
  }

  Vec2 GamePadInput::LeftStick() const
  {
    return Vec2(m_state.m_gamepad.m_thumbLX / 32768.0f, m_state.m_gamepad.m_thumbLY / 32768.0f);
  }

  Vec2 GamePadInput::RightStick() const
  {
    return Vec2(m_state.m_gamepad.m_thumbRX / 32768.0f, m_state.m_gamepad.m_thumbRY / 32768.0f);
  }

  float GamePadInput::LeftTrigger() const { return Trigger(m_state.m_gamepad.m_leftTrigger); }

  float GamePadInput::RightTrigger() const { return Trigger(m_state.m_gamepad.m_rightTrigger); }

  void GamePadInput::Rumble(float left, float right)
  {
    Platform::PadVibration vibration;
    vibration.m_leftMotorSpeed = Motor(left);
    vibration.m_rightMotorSpeed = Motor(right);
    Platform::PadSetState(static_cast<uint32_t>(m_index), &vibration);
  }

  void GamePadInput::SetRightStick(const Vec2 &stick)
  {
    m_state.m_gamepad.m_thumbRX = StickAxis(stick.x);
    m_state.m_gamepad.m_thumbRY = StickAxis(stick.y);
  }

  void GamePadInput::ClearState() { m_state = Platform::PadState(); }

  void GamePadInput::Sample()
  {
    // The old buttons must be saved before the poll. A held button is then pressed for one sample
    // only; a second Sample in the same frame would end the press early.
    for (int id = 0; id < PAD_BUTTON_COUNT; ++id)
      m_previousDown[id] = m_down[id];
    Platform::PadGetState(static_cast<uint32_t>(m_index), &m_state);
    for (int id = 0; id < PAD_BUTTON_COUNT; ++id)
      m_down[id] = (s_buttonMasks[id] & m_state.m_gamepad.m_buttons) == s_buttonMasks[id];
  }
}
