#pragma once

#include "types/object/GameComponent.h"

namespace Framework
{
  class GamePadInput;

  // Binds its object to one of the input manager's four pads. Which pad is a
  // plain index that other components assign (when a player joins, say); an
  // index outside 0..3 names no pad, and every query on it reads as released,
  // centred and disconnected.
  class GamePad : public GameComponent
  {
  public:
    bool ButtonDown(int id) const;
    bool ButtonPressed(int id) const;
    // Clears the pad's state and reads it again.
    bool Connected();
    bool LeftInDeadzone() const;
    bool RightInDeadzone() const;
    float LeftStickX() const;
    float LeftStickY() const;
    float RightStickX() const;
    float RightStickY() const;
    float LeftTrigger() const;
    float RightTrigger() const;

    int GetGamepadIndex() const { return GamepadIndex; }
    void SetGamepadIndex(int index) { GamepadIndex = index; }
    // The setter of the reflected member.
    int SetGamepadIndexRef(const int &index)
    {
      GamepadIndex = index;
      return GamepadIndex;
    }

    int GamepadIndex = 0;

  private:
    // Null while the index names no pad or there is no input manager.
    GamePadInput *Pad() const;
  };
}
