#pragma once

struct lua_State;

namespace Framework
{
  namespace LuaInterface
  {
    // Ends the scripts of a state once the program is asked to end, whatever
    // they are doing: a count hook looks at the request every so many
    // instructions (too rarely to cost anything in a frame) and, once it is
    // pending, ends the running script and every script after it at their
    // next instruction. Installed on a new state before any script runs; the
    // coroutines a script makes inherit it.
    void InstallStopHook(lua_State *L);

    // Whether the program was asked to end. From then on no call from the
    // engine into Lua runs a script, the shutdown's included: each entry
    // point asks this first. The first time it says so it is logged.
    bool ScriptsStopped();
  }
}
