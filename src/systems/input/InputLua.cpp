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
      static std::set<std::pair<std::string, long long>> s_reported;
      if (s_reported.insert({function, value}).second)
        Trace(TRACE_WARNING, "%s(%lld): outside %s, answered as nothing", function, value, range);
    }

    bool KeyInRange(const char *function, unsigned key)
    {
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

  // Each closure keeps the address of its Function, so every one is a
  // function-local static that outlives the state.
  void PublishInputFunctions(lua_State *L)
  {
    if (!L)
      return;
    static Function s_gamePad = BindFunction<&InputLua::GamePad>();
    static Function s_keyIsDown = BindFunction<&InputLua::KeyIsDown>();
    static Function s_keyIsPressed = BindFunction<&InputLua::KeyIsPressed>();
    static Function s_keyIsReleased = BindFunction<&InputLua::KeyIsReleased>();
    static Function s_mouseIsDown = BindFunction<&InputLua::MouseIsDown>();
    static Function s_mouseIsPressed = BindFunction<&InputLua::MouseIsPressed>();
    static Function s_mouseIsReleased = BindFunction<&InputLua::MouseIsReleased>();
    LuaInterface::BindFunction(L, &s_gamePad, "GamePad", nullptr);
    LuaInterface::BindFunction(L, &s_keyIsDown, "KeyIsDown", nullptr);
    LuaInterface::BindFunction(L, &s_keyIsPressed, "KeyIsPressed", nullptr);
    LuaInterface::BindFunction(L, &s_keyIsReleased, "KeyIsReleased", nullptr);
    LuaInterface::BindFunction(L, &s_mouseIsDown, "MouseIsDown", nullptr);
    LuaInterface::BindFunction(L, &s_mouseIsPressed, "MouseIsPressed", nullptr);
    LuaInterface::BindFunction(L, &s_mouseIsReleased, "MouseIsReleased", nullptr);
  }

  void PublishInputMethods(lua_State *L)
  {
    if (!L)
      return;
    static Function s_buttonDown = BindFunction<&GamePadInput::ButtonDown>();
    static Function s_buttonPressed = BindFunction<&GamePadInput::ButtonPressed>();
    static Function s_leftStick = BindFunction<&GamePadInput::LeftStick>();
    static Function s_rightStick = BindFunction<&GamePadInput::RightStick>();
    static Function s_connected = BindFunction<&GamePadInput::Connected>();
    static Function s_leftTrigger = BindFunction<&GamePadInput::LeftTrigger>();
    static Function s_rightTrigger = BindFunction<&GamePadInput::RightTrigger>();
    static Function s_rumble = BindFunction<&GamePadInput::Rumble>();
    static Function s_inDeadzone = BindFunction<&GamePadInput::InDeadzone>();
    LuaInterface::BindFunction(L, &s_buttonDown, "ButtonDown", nullptr);
    LuaInterface::BindFunction(L, &s_buttonPressed, "ButtonPressed", nullptr);
    LuaInterface::BindFunction(L, &s_leftStick, "LeftStick", nullptr);
    LuaInterface::BindFunction(L, &s_rightStick, "RightStick", nullptr);
    LuaInterface::BindFunction(L, &s_connected, "Connected", nullptr);
    LuaInterface::BindFunction(L, &s_leftTrigger, "LeftTrigger", nullptr);
    LuaInterface::BindFunction(L, &s_rightTrigger, "RightTrigger", nullptr);
    LuaInterface::BindFunction(L, &s_rumble, "Rumble", nullptr);
    LuaInterface::BindFunction(L, &s_inDeadzone, "InDeadzone", nullptr);
  }
}
