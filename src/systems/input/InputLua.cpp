/*
 * Gives Lua scripts their view of pads, keyboard and mouse buttons through free functions that
 * check the index before they ask the input layer. An index outside its table is logged and
 * answered with false or a null pad, so a bad script value never reaches a state array.
 * PublishInputFunctions puts these functions into a Lua state, and PublishInputMethods adds the
 * GamePadInput members a script calls on the pad that GamePad gave it.
 */
#include "systems/input/InputLua.h"

#include <set>
#include <string>
#include <utility>

#include "engine/debug/TraceLog.h"
#include "modules/functionbinding/Function.h"
#include "modules/lua/interface/LuaInterface.h"
#include "systems/input/GamePadInput.h"
#include "systems/input/InputManager.h"

namespace Framework
{
  namespace
  {
    // A script that polls a bad index does so every frame: say it once per
    // function and value, so the log stays readable.
    void ReportOutOfRange(const char *function, long long value, const char *range)
    {
      // insert() reports true only for a pair not seen before: KeyIsDown(300) warns once however
      // often it is polled, while KeyIsPressed(300) still gets a warning of its own. The set is
      // static, so it remembers until the program ends.
      static std::set<std::pair<std::string, long long>> s_reported;
      if (s_reported.insert({function, value}).second)
        Trace(TRACE_WARNING, "%s(%lld): outside %s, answered as nothing", function, value, range);
    }

    bool KeyInRange(const char *function, unsigned key)
    {
      // The key is unsigned, so the upper bound is the only test needed.
      if (key < static_cast<unsigned>(InputManager::s_keyCount))
        return true;
      ReportOutOfRange(function, key, "the key codes 0..255");
      return false;
    }

    bool ButtonInRange(const char *function, unsigned button)
    {
      if (button < static_cast<unsigned>(InputManager::s_mouseButtons))
        return true;
      ReportOutOfRange(function, button, "the mouse buttons 0..2");
      return false;
    }
  }

  namespace InputLua
  {
    // The index is checked before the manager, so GamePad(4) gets the range warning even with no
    // input system. The pointer leads into the manager's own pad array and is valid only while
    // that manager lives.
    GamePadInput *GamePad(int index)
    {
      if (index < 0 || index >= InputManager::s_padCount)
      {
        ReportOutOfRange("GamePad", index, "the pads 0..3");
        return nullptr;
      }
      if (!g_InputManager)
      {
        Trace(TRACE_WARNING, "GamePad(%d): there is no input system", index);
        return nullptr;
      }
      return g_InputManager->GetPad(index);
    }

    // The range check stands first in each of these queries: when it fails, && stops there and the
    // device class is not asked.
    bool KeyIsDown(unsigned key) { return KeyInRange("KeyIsDown", key) && Keyboard::IsDown(key); }
    bool KeyIsPressed(unsigned key) { return KeyInRange("KeyIsPressed", key) && Keyboard::IsPressed(key); }
    bool KeyIsReleased(unsigned key) { return KeyInRange("KeyIsReleased", key) && Keyboard::IsReleased(key); }
    bool MouseIsDown(unsigned button) { return ButtonInRange("MouseIsDown", button) && Mouse::IsDown(button); }
    bool MouseIsPressed(unsigned button) { return ButtonInRange("MouseIsPressed", button) && Mouse::IsPressed(button); }
    bool MouseIsReleased(unsigned button)
    {
      return ButtonInRange("MouseIsReleased", button) && Mouse::IsReleased(button);
    }
  }

  void PublishInputFunctions(lua_State *L)
  {
    if (!L)
      return;
    LuaInterface::Publish<&InputLua::GamePad>(L, "GamePad");
    LuaInterface::Publish<&InputLua::KeyIsDown>(L, "KeyIsDown");
    LuaInterface::Publish<&InputLua::KeyIsPressed>(L, "KeyIsPressed");
    LuaInterface::Publish<&InputLua::KeyIsReleased>(L, "KeyIsReleased");
    LuaInterface::Publish<&InputLua::MouseIsDown>(L, "MouseIsDown");
    LuaInterface::Publish<&InputLua::MouseIsPressed>(L, "MouseIsPressed");
    LuaInterface::Publish<&InputLua::MouseIsReleased>(L, "MouseIsReleased");
  }

  void PublishInputMethods(lua_State *L)
  {
    if (!L)
      return;
    LuaInterface::Publish<&GamePadInput::ButtonDown>(L, "ButtonDown");
    LuaInterface::Publish<&GamePadInput::ButtonPressed>(L, "ButtonPressed");
    LuaInterface::Publish<&GamePadInput::LeftStick>(L, "LeftStick");
    LuaInterface::Publish<&GamePadInput::RightStick>(L, "RightStick");
    LuaInterface::Publish<&GamePadInput::Connected>(L, "Connected");
    LuaInterface::Publish<&GamePadInput::LeftTrigger>(L, "LeftTrigger");
    LuaInterface::Publish<&GamePadInput::RightTrigger>(L, "RightTrigger");
    LuaInterface::Publish<&GamePadInput::Rumble>(L, "Rumble");
    LuaInterface::Publish<&GamePadInput::InDeadzone>(L, "InDeadzone");
  }
}
