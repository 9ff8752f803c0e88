#pragma once

struct lua_State;

namespace Framework
{
  namespace LuaInterface
  {
    // While one lasts the collector of the state takes no step, so no
    // finalizer of the scripts runs: the engine's raw reads and writes of the
    // scripts' tables outside a protected call can then raise nothing (a
    // finalizer that fails raises at whatever allocation ran its step).
    // After it the collector is as the scripts had it: running, or stopped
    // by them.
    class CollectorPause
    {
    public:
      explicit CollectorPause(lua_State *L);
      ~CollectorPause();
      CollectorPause(const CollectorPause &) = delete;
      CollectorPause &operator=(const CollectorPause &) = delete;

    private:
      lua_State *m_state;
      bool m_wasRunning;
    };
  }
}
