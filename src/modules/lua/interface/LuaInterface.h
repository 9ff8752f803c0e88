#pragma once

#include "modules/functionbinding/Function.h"
#include "modules/lua/interface/BoundCall.h"
#include "modules/meta/Variable.h"

#include <cstdint>
#include <string>

struct lua_State;

namespace Framework
{
  class LuaComponent;

  // The engine's side of the Lua state: building and closing it, calling Lua
  // functions by dotted name, and publishing bound engine functions. Nothing
  // here lets a Lua error unwind through C++: every call is protected and a
  // failure is logged as "Lua error: %s".
  namespace LuaInterface
  {
    lua_State *CreateState();
    void CloseState(lua_State *L);

    void CreateMetatables(lua_State *L);
    void CreateMemberTables(lua_State *L);
    void CreateComponentDB(lua_State *L);
    void SetPackagePath(lua_State *L, const char *path);
    // The working directory followed by "/content".
    std::string ContentPath();
    // The script every state runs first, relative to the working directory:
    // it makes the tables ("hook" and the rest) the engine calls into.
    const char *InterfaceScript();

    // Calls the Lua function named "name" or "table.field" (the text after
    // the first dot is one key). Results are dropped; the stack is left as it
    // was. A null state does nothing.
    void CallFunction(lua_State *L, const char *name, Variable *args, std::uint32_t argCount);
    void CallFunction(lua_State *L, const char *name);
    void CallFunction(lua_State *L, const char *name, const char *text, unsigned owner, unsigned self);
    void CallFunction(lua_State *L, const char *name, const char *text, unsigned owner, unsigned self, const char *more);
    void CallFunction(lua_State *L, const char *name, const char *text, unsigned owner, unsigned self,
                      LuaComponent *component);

    // Wraps plain values in Variables (texts as const char*, pointers as
    // themselves, anything else by address) and calls.
    template <typename... A>
    void Call(lua_State *L, const char *name, A... args)
    {
      Variable vars[sizeof...(A) + 1] = {Variable(args)...};
      CallFunction(L, name, vars, static_cast<std::uint32_t>(sizeof...(A)));
    }

    // The state of the innermost bound call running now (null outside one):
    // engine functions that push their own answer use it.
    lua_State *CallingState();

    // The published engine functions and class methods, in their fixed
    // order; the start-up runs them (methods last, after the scripts).
    void PublishFunctions(lua_State *L);
    void PublishMethods(lua_State *L);

    int ErrorHandler(lua_State *L);
    void CreateGlobalTable(lua_State *L, const char *name);
    void BindFunction(lua_State *L, Function *fn, const char *name, const char *table);
    // The same with the closure function given: Publish passes the one made
    // for its function.
    void BindFunction(lua_State *L, Function *fn, const char *name, const char *table, lua_CFunction entry);
    int CallBoundFunction(lua_State *L);

    void UserdataToLua(lua_State *L, Variable *variable);
    void UserdataFromLua(lua_State *L, int index, Variable *out);

    // Publishes F under the name: in the global table when one is named
    // (made when absent), else as a method of its class or as a global.
    // Lua keeps the address of the Function, so each is a function-local
    // static that outlives every state. The last `optional` arguments may be
    // left out by a script.
    template <auto F>
    void Publish(lua_State *L, const char *name, const char *table = nullptr, std::uint32_t optional = 0)
    {
      Function &function = BoundCall::Published<F>();
      function.SetOptionalCount(optional);
      if (table)
        CreateGlobalTable(L, table);
      BindFunction(L, &function, name, table, &BoundCall::CallPublished<F>);
    }
  }
}
