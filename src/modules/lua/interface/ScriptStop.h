#pragma once

struct lua_State;

namespace Framework
{
  namespace LuaInterface
  {
    // Ends the scripts that are running once the program is asked to end,
    // whatever they are doing. At the request (from its signal handler, as
    // Lua's own stand-alone interpreter does) the stop hook is set on every
    // state made here and on every coroutine running now, to be called at
    // every call, return and instruction: a loop around slow C calls ends
    // when its call returns, a loop of instructions at the next one. Until
    // then no hook is set, so the scripts run at full speed.
    // A single C call that never returns (a string search that backtracks
    // for ever) is beyond any hook: only the grace ends it.

    // A new state, released whole by FreeState (see StateMemory.h) and
    // reached by the stop. Null when no memory is left.
    lua_State *NewState();
    // Once the coroutine and debug libraries are open: their resume and wrap
    // keep the list of the coroutines running, for the stop to reach, and
    // their sethook leaves the stop hook set once the program is asked to
    // end.
    void TrackCoroutines(lua_State *L);
    // Frees a state of NewState whole; nothing of it runs.
    void FreeState(lua_State *L);

    // What the request calls, from its signal handler: sets the stop hook
    // on every state and every coroutine running. Does nothing else.
    void StopEveryScript();
    // A block is freed only while no request is setting hooks on another
    // thread, so the coroutine it sets one on cannot be freed under it.
    void WaitWhileArming();
  }
}
