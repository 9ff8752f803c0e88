#pragma once

#include <string>

struct lua_State;

namespace Framework
{
  namespace LuaInterface
  {
    // Takes a space out of the scripts' own tables (gamespace.spaces,
    // gamespace.paused and the script components' components.live) when the
    // space goes without its scripts hearing of it, so no script finds a
    // space that is gone. Only raw table reads and writes, with the collector
    // held, so no script code runs (no metamethod, no finalizer) whatever the
    // scripts put in those tables; a global that is no table is left alone.
    void ForgetSpace(lua_State *L, const std::string &name);
  }
}
