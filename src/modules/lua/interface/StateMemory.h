#pragma once

struct lua_State;

namespace Framework
{
  namespace LuaInterface
  {
    // A Lua state whose every block is kept in a list of its own, so that
    // it can be released whole. lua_close would run the scripts'
    // finalizers (__gc), with the hooks off: one that never returns would
    // hold the shutdown for ever, and in Lua 5.2 each one that fails leaves
    // a value on the stack, which about a million of them overrun. Released
    // whole, nothing of the state runs: no finalizer at all, the standard
    // libraries' included (an open file is flushed by the C library at the
    // exit, as every open file is).
    // Once the program is asked to end the state makes no coroutine: the
    // scripts' stop raises its error by asking for one.
    // Null when no memory is left.
    lua_State *NewTrackedState();
    // Frees every block of a state made by NewTrackedState (any other is
    // closed with lua_close). Nothing of it runs.
    void ReleaseTrackedState(lua_State *L);
  }
}
