#pragma once

struct lua_State;

namespace Framework
{
  class GamePadInput;

  // What scripts reach of the input system. Every index a script passes is
  // checked against its table: keys 0..255, mouse buttons 0..2, pads 0..3;
  // outside them a query answers false and GamePad answers nil.
  namespace InputLua
  {
    GamePadInput *GamePad(int index);
    bool KeyIsDown(unsigned key);
    bool KeyIsPressed(unsigned key);
    bool KeyIsReleased(unsigned key);
    bool MouseIsDown(unsigned button);
    bool MouseIsPressed(unsigned button);
    bool MouseIsReleased(unsigned button);
  }

  // The globals above, stored in the state in the order scripts were promised them.
  void PublishInputFunctions(lua_State *L);
  // The GamePadInput methods, into that type's metatable ("__GamePadInput_MT").
  void PublishInputMethods(lua_State *L);
}
