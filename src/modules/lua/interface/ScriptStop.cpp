#include "modules/lua/interface/ScriptStop.h"

#include "engine/debug/TraceLog.h"
#include "modules/lua/interface/ScriptGate.h"
#include "modules/lua/interface/StateMemory.h"
#include "platform/signal/Termination.h"

#include <lua5.2/lua.hpp>

#include <atomic>
#include <cstddef>

namespace Framework
{
  namespace LuaInterface
  {
    namespace
    {
      constexpr int kStopMask = LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT;

      // The signal handler reads these lists while the program changes
      // them: each slot is one atomic word, and a slot is filled before it
      // is counted and emptied after.
      constexpr std::size_t kStateSlots = 64;
      // A resume is a C call, and Lua nests at most 200 of them.
      constexpr std::size_t kRunningSlots = 256;
      std::atomic<lua_State *> s_states[kStateSlots];
      std::atomic<lua_State *> s_running[kRunningSlots];
      std::atomic<std::size_t> s_runningCount{0};
      std::atomic<int> s_arming{0};
      bool s_statesFullLogged = false;

      void StopHook(lua_State *L, lua_Debug *);

      void Arm(lua_State *L) { lua_sethook(L, &StopHook, kStopMask, 1); }

      void StopHook(lua_State *L, lua_Debug *)
      {
        if (!ScriptsStopping())
          return;
        // Every call, return and instruction raises again: an error a
        // script's pcall caught ends the script that made that pcall at once,
        // up to the engine's own protected call. The main thread is told too,
        // so the one that resumed this coroutine stops as soon.
        Arm(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
        if (lua_State *main = lua_tothread(L, -1))
          Arm(main);
        lua_pop(L, 1);
        // An error raised in a hook runs its message handler with the hooks
        // off, where an xpcall's handler could loop for ever; a memory error
        // is the one error Lua raises without calling any handler. The
        // refused coroutine gives it. Lua answers a refused allocation with a
        // full collection first, which on a large heap takes far longer than
        // the stop, at every raise: the collector stops for good here (no
        // script is to run again), and with it the finalizers, which run
        // with the hooks off.
        lua_gc(L, LUA_GCSTOP, 0);
        lua_newthread(L);
      }

      void Admit(lua_State *L)
      {
        for (std::atomic<lua_State *> &slot : s_states)
        {
          lua_State *empty = nullptr;
          if (slot.compare_exchange_strong(empty, L))
          {
            if (Platform::TerminationRequested())
              Arm(L);
            return;
          }
        }
        if (!s_statesFullLogged)
          Trace(TRACE_ERROR, "%zu Lua states are open: a termination request stops the scripts of no more",
                kStateSlots);
        s_statesFullLogged = true;
      }

      void Forget(lua_State *L)
      {
        for (std::atomic<lua_State *> &slot : s_states)
        {
          lua_State *held = L;
          if (slot.compare_exchange_strong(held, nullptr))
            return;
        }
      }

      void EnterCoroutine(lua_State *co)
      {
        std::size_t count = s_runningCount.load();
        if (count < kRunningSlots)
          s_running[count].store(co);
        s_runningCount.store(count + 1);
        // Counted after a request's look at the list: armed here instead.
        if (Platform::TerminationRequested())
          Arm(co);
      }

      void LeaveCoroutine()
      {
        std::size_t count = s_runningCount.load() - 1;
        s_runningCount.store(count);
        if (count < kRunningSlots)
          s_running[count].store(nullptr);
      }

      // The coroutine library's resume, the coroutine counted while it runs.
      // Answers the count of results moved to L, or -1 with the error there.
      int Resume(lua_State *L, lua_State *co, int argCount)
      {
        if (!lua_checkstack(co, argCount))
        {
          lua_pushliteral(L, "too many arguments to resume");
          return -1;
        }
        if (lua_status(co) == LUA_OK && lua_gettop(co) == 0)
        {
          lua_pushliteral(L, "cannot resume dead coroutine");
          return -1;
        }
        lua_xmove(L, co, argCount);
        // lua_resume returns whatever the coroutine does: nothing jumps past
        // the leave.
        EnterCoroutine(co);
        int status = lua_resume(co, L, argCount);
        LeaveCoroutine();
        if (status == LUA_OK || status == LUA_YIELD)
        {
          int results = lua_gettop(co);
          if (!lua_checkstack(L, results + 1))
          {
            lua_pop(co, results);
            lua_pushliteral(L, "too many results to resume");
            return -1;
          }
          lua_xmove(co, L, results);
          return results;
        }
        lua_xmove(co, L, 1);
        return -1;
      }

      int CoroutineResume(lua_State *L)
      {
        lua_State *co = lua_tothread(L, 1);
        luaL_argcheck(L, co, 1, "coroutine expected");
        int results = Resume(L, co, lua_gettop(L) - 1);
        if (results < 0)
        {
          lua_pushboolean(L, 0);
          lua_insert(L, -2);
          return 2;
        }
        lua_pushboolean(L, 1);
        lua_insert(L, -(results + 1));
        return results + 1;
      }

      int WrappedCoroutine(lua_State *L)
      {
        lua_State *co = lua_tothread(L, lua_upvalueindex(1));
        int results = Resume(L, co, lua_gettop(L));
        if (results < 0)
        {
          if (lua_isstring(L, -1))
          {
            luaL_where(L, 1);
            lua_insert(L, -2);
            lua_concat(L, 2);
          }
          return lua_error(L);
        }
        return results;
      }

      // The debug library's own sethook, the same function in every state.
      lua_CFunction s_debugSetHook = nullptr;

      // debug.sethook as the library's, except that once the program is
      // asked to end the stop hook stays: a script that sets or clears its
      // hook at the moment of the request (or after it, from a call the
      // stop has not reached yet) gets it back at once.
      int SetHook(lua_State *L)
      {
        lua_State *target = lua_isthread(L, 1) ? lua_tothread(L, 1) : L;
        const int results = s_debugSetHook(L);
        if (Platform::TerminationRequested())
        {
          Arm(target);
          Arm(L);
        }
        return results;
      }

      void KeepStopHook(lua_State *L)
      {
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_pushliteral(L, "debug");
        lua_rawget(L, -2);
        if (lua_istable(L, -1))
        {
          lua_pushliteral(L, "sethook");
          lua_rawget(L, -2);
          lua_CFunction own = lua_tocfunction(L, -1);
          lua_pop(L, 1);
          if (own && own != &SetHook)
          {
            s_debugSetHook = own;
            lua_pushliteral(L, "sethook");
            lua_pushcfunction(L, &SetHook);
            lua_rawset(L, -3);
          }
        }
        lua_pop(L, 2);
      }

      // A grace other than the program's own is said once, so a run can be
      // told by its log which grace it was given.
      void SayGrace()
      {
        static bool said = false;
        const unsigned grace = Platform::TerminationGrace();
        if (said || grace == Platform::kTerminationGraceSeconds)
          return;
        said = true;
        Trace(TRACE_DEBUG, "A termination request the program has not honoured in %u s ends it by its signal", grace);
      }

      int CoroutineWrap(lua_State *L)
      {
        luaL_checktype(L, 1, LUA_TFUNCTION);
        lua_State *co = lua_newthread(L);
        lua_pushvalue(L, 1);
        lua_xmove(L, co, 1);
        lua_pushcclosure(L, &WrappedCoroutine, 1);
        return 1;
      }
    }

    lua_State *NewState()
    {
      lua_State *L = NewTrackedState();
      if (!L)
        return nullptr;
      Platform::SetTerminationCallback(&StopEveryScript);
      SayGrace();
      Admit(L);
      return L;
    }

    void TrackCoroutines(lua_State *L)
    {
      lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
      lua_pushliteral(L, "coroutine");
      lua_rawget(L, -2);
      if (lua_istable(L, -1))
      {
        lua_pushliteral(L, "resume");
        lua_pushcfunction(L, &CoroutineResume);
        lua_rawset(L, -3);
        lua_pushliteral(L, "wrap");
        lua_pushcfunction(L, &CoroutineWrap);
        lua_rawset(L, -3);
      }
      lua_pop(L, 2);
      KeepStopHook(L);
    }

    void FreeState(lua_State *L)
    {
      if (!L)
        return;
      Forget(L);
      ReleaseTrackedState(L);
    }

    void StopEveryScript()
    {
      s_arming.fetch_add(1);
      for (std::atomic<lua_State *> &slot : s_states)
        if (lua_State *L = slot.load())
          Arm(L);
      std::size_t count = s_runningCount.load();
      for (std::size_t i = 0; i < count && i < kRunningSlots; ++i)
        if (lua_State *co = s_running[i].load())
          Arm(co);
      s_arming.fetch_sub(1);
    }

    void WaitWhileArming()
    {
      while (s_arming.load() != 0)
      {
      }
    }
  }
}
