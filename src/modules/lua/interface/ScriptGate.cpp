#include "modules/lua/interface/ScriptGate.h"

#include "engine/debug/RepeatedLines.h"
#include "engine/debug/TraceLog.h"
#include "modules/lua/interface/ScriptPlace.h"
#include "platform/signal/Termination.h"

#include <lua5.2/lua.hpp>

#include <string_view>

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

    namespace
    {
      // Every "Lua error" line is written here, through the count of
      // repeated lines, by the place it comes from.
      void WriteScriptError(const char *text, std::string_view key)
      {
        if (!ScriptsStopping() && TakeRepeatedLine(TRACE_ERROR, "Lua error", key))
          Trace(TRACE_ERROR, "Lua error: %s", text);
      }
    }

    void ReportScriptError(lua_State *L, int index) { ReportScriptErrorText(RaisedValueText(L, index)); }

    void ReportRaisedError(lua_State *L)
    {
      const char *text = RaisedValueText(L, -1);
      PositionBuffer buffer;
      WriteScriptError(text, ScriptKey(L, text, buffer));
    }

    void ReportScriptErrorText(const char *text)
    {
      if (!text)
        text = "";
      PositionBuffer buffer;
      WriteScriptError(text, ScriptKey(nullptr, text, buffer));
    }

    int LogScriptError(lua_State *L)
    {
      // Read before the text is made, which is pushed above the arguments.
      const bool placed = lua_type(L, 2) == LUA_TSTRING;
      // A text is its own text (a script reporting in a loop pays for the
      // metamethod lookup of anything else only).
      const char *text = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : luaL_tolstring(L, 1, nullptr);
      // The engine's own scripts name the place of what they pass on (a
      // failing hook handler's, a script file's); a script's own report is
      // known by the line that made it.
      PositionBuffer buffer;
      if (placed)
      {
        // An error passed on as its own place counts by its position.
        const std::string_view place = lua_tostring(L, 2);
        const std::string_view position = PositionInText(place);
        WriteScriptError(text, position.empty() ? place : position);
      }
      else
        WriteScriptError(text, ReportKey(L, text, buffer));
      return 0;
    }
  }
}
