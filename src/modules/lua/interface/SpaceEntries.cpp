#include "modules/lua/interface/SpaceEntries.h"

#include "modules/lua/interface/CollectorPause.h"

#include <lua5.2/lua.hpp>

namespace Framework
{
  namespace LuaInterface
  {
    namespace
    {
      // Pushes the field of the table at the index, read raw.
      void RawField(lua_State *L, int table, const char *field)
      {
        lua_pushstring(L, field);
        lua_rawget(L, table);
      }

      // Clears the name's entry of the table at the top, when it is a table.
      void ClearEntry(lua_State *L, const std::string &name)
      {
        if (!lua_istable(L, -1))
          return;
        lua_pushlstring(L, name.data(), name.size());
        lua_pushnil(L);
        lua_rawset(L, -3);
      }
    }

    void ForgetSpace(lua_State *L, const std::string &name)
    {
      // Five values at most are on the stack here.
      if (!L || !lua_checkstack(L, 6))
        return;
      // An allocation may run a step of the collector, and a step runs the
      // finalizers that are due: the collector waits until the tables are
      // done. It is left as the scripts had it.
      const CollectorPause pause(L);
      const int top = lua_gettop(L);
      lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
      const int globals = lua_gettop(L);

      RawField(L, globals, "gamespace");
      if (lua_istable(L, -1))
      {
        const int gamespace = lua_gettop(L);
        for (const char *field : {"spaces", "paused"})
        {
          RawField(L, gamespace, field);
          ClearEntry(L, name);
          lua_pop(L, 1);
        }
      }
      lua_settop(L, globals);

      RawField(L, globals, "components");
      if (lua_istable(L, -1))
      {
        RawField(L, lua_gettop(L), "live");
        ClearEntry(L, name);
      }
      lua_settop(L, top);
    }
  }
}
