#include "modules/lua/interface/ScriptStop.h"

#include "engine/debug/TraceLog.h"
#include "platform/signal/Termination.h"

#include <lua5.2/lua.hpp>

namespace Framework
{
  namespace LuaInterface
  {
    namespace
    {
      // Instructions between two looks while nothing is pending: a look is
      // one call into the engine, so a frame's scripts make a few at most.
      constexpr int kQuietCount = 1 << 20;

      lua_Alloc s_baseAllocator = nullptr;
      bool s_stopLogged = false;

      // Lua's own allocator, except that once the program is asked to end no
      // coroutine is made: a script making coroutines in a loop would give
      // each the hook's quiet count to run, and the hook raises its error by
      // asking for one.
      void *Allocate(void *ud, void *block, size_t oldSize, size_t newSize)
      {
        if (!block && oldSize == LUA_TTHREAD && newSize > 0 && Platform::TerminationRequested())
          return nullptr;
        return s_baseAllocator(ud, block, oldSize, newSize);
      }

      void StopHook(lua_State *L, lua_Debug *)
      {
        if (!ScriptsStopped())
          return;
        // From now on every instruction raises again: an error a script's
        // pcall caught ends the script that made that pcall at once, up to
        // the engine's own protected call. The main thread is told too, so
        // the one that resumed this coroutine stops as soon.
        lua_sethook(L, &StopHook, LUA_MASKCOUNT, 1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
        if (lua_State *main = lua_tothread(L, -1))
          lua_sethook(main, &StopHook, LUA_MASKCOUNT, 1);
        lua_pop(L, 1);
        // An error raised in a hook runs its message handler with the hooks
        // off, where an xpcall's handler could loop for ever; a memory error
        // is the one error Lua raises without calling any handler. The
        // refused coroutine gives it.
        lua_newthread(L);
      }
    }

    void InstallStopHook(lua_State *L)
    {
      if (!L)
        return;
      void *ud = nullptr;
      lua_Alloc allocator = lua_getallocf(L, &ud);
      if (allocator != &Allocate && (!s_baseAllocator || allocator == s_baseAllocator))
      {
        s_baseAllocator = allocator;
        lua_setallocf(L, &Allocate, ud);
      }
      lua_sethook(L, &StopHook, LUA_MASKCOUNT, kQuietCount);
    }

    bool ScriptsStopped()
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
  }
}
