/*
 * Answers button, stick and trigger queries for the pad that GamepadIndex names. Each query looks
 * the pad up again through Pad() and keeps no pointer, so a changed index takes effect on the next
 * call. When no pad is found, buttons read as up, sticks and triggers as 0, and the pad as
 * disconnected.
 */
#include "components/input/GamePad.h"

#include "systems/input/InputManager.h"

namespace Framework
{
  GamePadInput *GamePad::Pad() const
  {
    return g_InputManager ? g_InputManager->GetPad(GamepadIndex) : nullptr;
  }

  bool GamePad::ButtonDown(int id) const
  {
    const GamePadInput *pad = Pad();
    return pad && pad->ButtonDown(id);
  }

  bool GamePad::ButtonPressed(int id) const
  {
    const GamePadInput *pad = Pad();
    return pad && pad->ButtonPressed(id);
  }

  // Not const, unlike the other queries, because asking the pad also refreshes its state.
  bool GamePad::Connected()
  {
    GamePadInput *pad = Pad();
    return pad && pad->Connected();
  }

  // A missing pad has its sticks centred, which is inside the dead zone.
  bool GamePad::LeftInDeadzone() const
  {
    const GamePadInput *pad = Pad();
    // The flag picks the stick: false for the left, true for the right.
    return !pad || pad->InDeadzone(false);
  }

  bool GamePad::RightInDeadzone() const
  {
    const GamePadInput *pad = Pad();
    return !pad || pad->InDeadzone(true);
  }

  float GamePad::LeftStickX() const
  {
    const GamePadInput *pad = Pad();
    return pad ? pad->LeftStick().x : 0.0f;
  }

  float GamePad::LeftStickY() const
  {
    const GamePadInput *pad = Pad();
    return pad ? pad->LeftStick().y : 0.0f;
  }

  float GamePad::RightStickX() const
  {
    const GamePadInput *pad = Pad();
    return pad ? pad->RightStick().x : 0.0f;
  }

  float GamePad::RightStickY() const
  {
    const GamePadInput *pad = Pad();
    return pad ? pad->RightStick().y : 0.0f;
  }

  float GamePad::LeftTrigger() const
  {
    const GamePadInput *pad = Pad();
    return pad ? pad->LeftTrigger() : 0.0f;
  }

  float GamePad::RightTrigger() const
  {
    const GamePadInput *pad = Pad();
    return pad ? pad->RightTrigger() : 0.0f;
  }
}
