/*
 * Stops the collector only where it was running and restarts it only then, so pauses nest and a
 * null state does nothing.
 */
#include "modules/lua/interface/CollectorPause.h"

#include <lua5.2/lua.hpp>

namespace Framework
{
  namespace LuaInterface
  {
    CollectorPause::CollectorPause(lua_State *L)
        : m_state(L), m_wasRunning(L && lua_gc(L, LUA_GCISRUNNING, 0) != 0)
    {
      if (m_wasRunning)
        lua_gc(L, LUA_GCSTOP, 0);
    }

    CollectorPause::~CollectorPause()
    {
      if (m_wasRunning)
        lua_gc(m_state, LUA_GCRESTART, 0);
    }
  }
}
