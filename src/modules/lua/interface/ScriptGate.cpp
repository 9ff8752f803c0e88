#include "modules/lua/interface/ScriptGate.h"

#include "engine/debug/RepeatedLines.h"
#include "engine/debug/TraceLog.h"
#include "platform/signal/Termination.h"

#include <lua5.2/lua.hpp>

namespace Framework
{
  namespace LuaInterface
  {
    namespace
    {
      int s_holds = 0;
      bool s_stopLogged = false;

      const char *RaisedValueText(lua_State *L, int index)
      {
        if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER)
          return lua_tostring(L, index);
        return lua_typename(L, lua_type(L, index));
      }
    }

    bool ScriptsStopping()
    {
      if (!Platform::TerminationRequested()) [[likely]]
        return false;
      if (!s_stopLogged)
      {
        s_stopLogged = true;
        Trace(TRACE_WARNING, "Termination requested: the scripts stop");
      }
      return true;
    }

    bool ScriptsMayRun() { return s_holds == 0 && !ScriptsStopping(); }

    const char *ScriptsHeldReason()
    {
      if (ScriptsStopping())
        return "the program is ending";
      if (s_holds > 0)
        return "no script runs while spaces or objects are removed without them";
      return nullptr;
    }

    void HoldScripts() { ++s_holds; }

    void ReleaseScripts()
    {
      if (s_holds > 0)
        --s_holds;
    }

    int ProtectedCall(lua_State *L, int argCount, int resultCount, int handler)
    {
      if (!ScriptsMayRun())
      {
        // The slots freed hold the nil: nothing grows, nothing is made.
        lua_pop(L, argCount + 1);
        lua_pushnil(L);
        return kScriptsHeld;
      }
      return lua_pcallk(L, argCount, resultCount, handler, 0, nullptr);
    }

    void ReportScriptError(lua_State *L, int index) { ReportScriptErrorText(RaisedValueText(L, index)); }

    void ReportScriptErrorText(const char *text)
    {
      // A hook that raises on every frame raises the same error from the
      // same place each time: its message, which names the place, is
      // written a few times and then counted, while a different one is
      // written at once.
      if (!text)
        text = "";
      if (!ScriptsStopping() && TakeRepeatedLine(TRACE_ERROR, "Lua error", text))
        Trace(TRACE_ERROR, "Lua error: %s", text);
    }

    int LogScriptError(lua_State *L)
    {
      ReportScriptErrorText(luaL_tolstring(L, 1, nullptr));
      return 0;
    }
  }
}
