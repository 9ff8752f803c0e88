#include "modules/lua/interface/LuaInterface.h"
#include "modules/lua/interface/CollectorPause.h"
#include "modules/lua/interface/ScriptGate.h"
#include "modules/lua/interface/ScriptPlace.h"
#include "modules/lua/interface/ScriptStop.h"

#include "engine/debug/Assert.h"
#include "engine/debug/TraceLog.h"
#include "modules/functionbinding/Function.h"
#include "modules/lua/transfer/LuaTransfer.h"
#include "modules/meta/Enums.h"
#include "modules/meta/Member.h"
#include "modules/meta/TypeInfo.h"
#include "modules/meta/TypeOf.h"
#include "modules/meta/TypeRegistry.h"

#include <lua5.2/lua.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace Framework
{
  namespace LuaInterface
  {
    namespace
    {
      const char *const kSource = "modules\\lua\\interface\\LuaInterface";
      const char *const kInterfaceScript = "content/lua/engine/includes/interface.lua";

      const char *ErrorText(lua_State *L, int index)
      {
        if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER)
          return lua_tostring(L, index);
        return lua_typename(L, lua_type(L, index));
      }

      // Types whose pointer type shares their metatable and whose own name,
      // not the pointer's, keeps the member table; for every other shared
      // metatable the pointer type owns the name in "_R".
      bool PointeeOwnsShared(const std::string &pointee)
      {
        return pointee == "Generic" || pointee == "LuaComponent" || pointee == "GameSpace";
      }

      struct Visit
      {
        const TypeInfo *type;
        std::string name;
      };

      // Every registered type once, sorted by name, then ordered so that a
      // shared metatable is first created by the type that keeps its "_R" name.
      std::vector<Visit> VisitOrder()
      {
        std::vector<Visit> visits;
        for (const auto &[name, type] : TypeRegistry::Types())
          if (type && type->GetMetatableName() && *type->GetMetatableName())
            visits.push_back({type, name});
        std::sort(visits.begin(), visits.end(), [](const Visit &a, const Visit &b) { return a.name < b.name; });
        std::vector<Visit> ordered;
        std::set<std::string> placed;
        for (const Visit &visit : visits)
        {
          if (placed.count(visit.name))
            continue;
          bool pointer = !visit.name.empty() && visit.name.back() == '*';
          std::string pointee = pointer ? visit.name.substr(0, visit.name.size() - 1) : visit.name;
          if (!pointer && PointeeOwnsShared(pointee))
          {
            for (const Visit &other : visits)
              if (other.name == pointee + "*" && !placed.count(other.name))
              {
                ordered.push_back(other);
                placed.insert(other.name);
              }
          }
          ordered.push_back(visit);
          placed.insert(visit.name);
        }
        return ordered;
      }

      // Whether this type's members fill the shared metatable's member table.
      bool OwnsMemberTable(const Visit &visit, const std::vector<Visit> &all)
      {
        const char *meta = visit.type->GetMetatableName();
        bool shared = false;
        for (const Visit &other : all)
          if (other.type != visit.type && std::strcmp(other.type->GetMetatableName(), meta) == 0)
            shared = true;
        if (!shared)
          return true;
        bool pointer = visit.name.back() == '*';
        std::string pointee = pointer ? visit.name.substr(0, visit.name.size() - 1) : visit.name;
        return pointer != PointeeOwnsShared(pointee);
      }

      // Types that reach Lua as plain values (numbers, texts, vector tables)
      // have no members a script could address.
      bool CrossesAsUserdata(const TypeInfo *type)
      {
        ToLuaHook hook = type->GetToLuaHook();
        return !hook || hook == &UserdataToLua || hook == &LuaTransfer::ObjectToLua || hook == &LuaTransfer::SpaceToLua;
      }

      void LoadLfs(lua_State *L)
      {
        // The Debian module sits on the library's default cpath; look it up
        // before package.path is replaced.
        static const char *const kLoad = "local ok, lib = pcall(require, 'lfs')\n"
                                         "if ok then lfs = lib else error(lib, 0) end";
        int status = luaL_loadstring(L, kLoad);
        if (status == LUA_OK)
          status = ProtectedCall(L, 0, 0, 0);
        if (status != LUA_OK && status != kScriptsHeld)
          ReportScriptError(L, -1);
        if (status != LUA_OK)
          lua_pop(L, 1);
      }

      int PublishMethodsProtected(lua_State *L)
      {
        PublishMethods(L);
        return 0;
      }

      void RunInterfaceScript(lua_State *L)
      {
        int top = lua_gettop(L);
        int status = luaL_loadfilex(L, kInterfaceScript, nullptr);
        if (status == LUA_OK)
          status = ProtectedCall(L, 0, LUA_MULTRET, 0);
        if (status != LUA_OK && status != kScriptsHeld)
          AssertPrint("interface script", kSource, __LINE__, "Error loading file:\n%s", ErrorText(L, -1));
        lua_settop(L, top);
      }
    }

    const char *InterfaceScript() { return kInterfaceScript; }

    std::string ContentPath()
    {
      char buffer[512];
      std::string path = getcwd(buffer, sizeof(buffer)) ? buffer : ".";
      return path + "/content";
    }

    lua_State *CreateState()
    {
      std::string content = ContentPath();
      lua_State *L = NewState();
      if (!L)
      {
        Trace(0, "Lua error: %s", "cannot create the Lua state");
        return nullptr;
      }
      LuaTransfer::PrepareReadErrors(L);
      LuaTransfer::InstallBasicHooks();
      LuaTransfer::InstallObjectHooks();
      TypeDefaults &defaults = TypeInfo::Defaults();
      if (!defaults.m_toLua)
        defaults.m_toLua = &UserdataToLua;
      if (!defaults.m_fromLua)
        defaults.m_fromLua = &UserdataFromLua;

      CreateMetatables(L);
      luaL_openlibs(L);
      TrackCoroutines(L);
      LoadLfs(L);
      lua_settop(L, 0);
      SetPackagePath(L, content.c_str());
      PublishFunctions(L);
      RunInterfaceScript(L);
      CreateComponentDB(L);
      CreateMemberTables(L);
      CallFunction(L, "SetupCMetatables");
      Call(L, "filesystem.LoadLuaFiles", "content/lua/");
      CallFunction(L, "LuaLoaded");
      // The scripts have run by now: a finalizer of theirs may raise at any
      // allocation, so the methods are published inside a protected call.
      lua_settop(L, 0);
      lua_pushcfunction(L, &ErrorHandler);
      lua_pushcfunction(L, &PublishMethodsProtected);
      ProtectedCall(L, 0, 0, 1);
      lua_settop(L, 0);
      return L;
    }

    void CloseState(lua_State *L) { FreeState(L); }

    void CreateMetatables(lua_State *L)
    {
      lua_newtable(L);
      lua_setglobal(L, "_R");
      for (const Visit &visit : VisitOrder())
      {
        const char *meta = visit.type->GetMetatableName();
        if (!luaL_newmetatable(L, meta))
        {
          lua_pop(L, 1);
          continue;
        }
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
        lua_getglobal(L, "_R");
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, visit.name.c_str());
        lua_pop(L, 2);
      }
    }

    namespace
    {
      // Replaces the field of the table at the index by the value at the top
      // (popped), raw.
      void RawSetField(lua_State *L, int table, const char *field)
      {
        table = lua_absindex(L, table);
        lua_pushstring(L, field);
        lua_insert(L, -2);
        lua_rawset(L, table);
      }
    }

    // Both run after the interface script, a script like any other: every
    // read and write is raw and the collector waits, so neither a metatable
    // nor a finalizer of the scripts runs outside a protected call.
    void CreateMemberTables(lua_State *L)
    {
      if (!L || !lua_checkstack(L, 8))
        return;
      CollectorPause pause(L);
      std::vector<Visit> all = VisitOrder();
      for (const Visit &visit : all)
      {
        lua_pushstring(L, visit.type->GetMetatableName());
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (!lua_istable(L, -1))
        {
          lua_pop(L, 1);
          continue;
        }
        lua_pushliteral(L, "__members");
        lua_rawget(L, -2);
        bool exists = lua_istable(L, -1);
        lua_pop(L, 1);
        bool owner = OwnsMemberTable(visit, all);
        if (exists && !owner)
        {
          lua_pop(L, 1);
          continue;
        }
        lua_newtable(L);
        if (owner && CrossesAsUserdata(visit.type))
        {
          for (const Member &member : visit.type->GetMembers())
          {
            if (!member.IsLuaExposed() || !member.m_name)
              continue;
            Variable ref(GET_TYPE(Member *), const_cast<Member *>(&member));
            UserdataToLua(L, &ref);
            RawSetField(L, -2, member.m_name);
          }
        }
        RawSetField(L, -2, "__members");
        lua_pop(L, 1);
      }
    }

    void CreateComponentDB(lua_State *L)
    {
      if (!L || !lua_checkstack(L, 4))
        return;
      CollectorPause pause(L);
      lua_newtable(L);
      for (const auto &[literal, value] : ComponentDBEntries())
      {
        lua_pushinteger(L, value);
        RawSetField(L, -2, literal.c_str());
      }
      lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
      lua_insert(L, -2);
      RawSetField(L, -2, "ComponentDB");
      lua_pop(L, 1);
    }

    void SetPackagePath(lua_State *L, const char *path)
    {
      lua_getglobal(L, "package");
      if (lua_istable(L, -1))
      {
        lua_pushstring(L, path);
        lua_setfield(L, -2, "path");
      }
      lua_pop(L, 1);
    }

    int ErrorHandler(lua_State *L)
    {
      ReportRaisedError(L);
      lua_pop(L, 1);
      return 0;
    }

    namespace
    {
      // What one call by name needs, handed to the protected part as plain
      // data: a Lua error leaves that part by a long jump, which must skip no
      // C++ object that has a destructor.
      struct NamedCall
      {
        const char *m_table;
        const char *m_field;
        const char *m_whole;
        Variable *m_args;
        std::uint32_t m_argCount;
      };

      // The whole call: looking up the name (a strict metatable on the
      // globals, or on the named table, may raise), pushing the arguments
      // (which may run the scripts' vector constructors and the collector's
      // finalizers) and the call itself.
      int CallNamed(lua_State *L)
      {
        const auto *call = static_cast<const NamedCall *>(lua_touserdata(L, 1));
        lua_settop(L, 0);
        if (call->m_table)
        {
          lua_getglobal(L, call->m_table);
          if (!lua_istable(L, -1))
            return luaL_error(L, "attempt to call '%s': global '%s' is not a table", call->m_whole, call->m_table);
          lua_getfield(L, -1, call->m_field);
          lua_remove(L, -2);
        }
        else
        {
          lua_getglobal(L, call->m_whole);
        }
        luaL_checkstack(L, static_cast<int>(call->m_argCount) + 4, "too many arguments");
        for (std::uint32_t i = 0; i < call->m_argCount && call->m_args; ++i)
        {
          int before = lua_gettop(L);
          Variable &arg = call->m_args[i];
          if (arg.GetTypeInfo() && arg.GetData())
            arg.ToLua(L);
          // Every argument is exactly one value, even when a type cannot cross.
          lua_settop(L, before + 1);
        }
        lua_call(L, static_cast<int>(call->m_argCount), 0);
        return 0;
      }
    }

    void CallFunction(lua_State *L, const char *name, Variable *args, std::uint32_t argCount)
    {
      if (!L || !name)
        return;
      int top = lua_gettop(L);
      std::string whole = name;
      size_t dot = whole.find('.');
      std::string table = dot == std::string::npos ? whole : whole.substr(0, dot);
      std::string field = dot == std::string::npos ? whole : whole.substr(dot + 1);
      bool dotted = !table.empty() && table != field;
      if (!lua_checkstack(L, 4))
      {
        ReportScriptErrorText("stack overflow");
        return;
      }
      NamedCall call{dotted ? table.c_str() : nullptr, field.c_str(), whole.c_str(), args, argCount};
      // Pushing a C function without upvalues and a light userdata allocates
      // nothing, so nothing can raise before the protected call.
      lua_pushcfunction(L, &ErrorHandler);
      int handler = lua_gettop(L);
      lua_pushcfunction(L, &CallNamed);
      lua_pushlightuserdata(L, &call);
      int status = ProtectedCall(L, 1, 0, handler);
      // A failing finalizer and a failed allocation skip the error handler.
      // The end of a script stopped for the program's end is a memory error.
      if (status == LUA_ERRGCMM || status == LUA_ERRMEM)
        ReportScriptError(L, -1);
      lua_settop(L, top);
    }

    void CallFunction(lua_State *L, const char *name)
    {
      CallFunction(L, name, nullptr, 0);
    }

    void CallFunction(lua_State *L, const char *name, const char *text, unsigned owner, unsigned self)
    {
      Call(L, name, text, owner, self);
    }

    void CallFunction(lua_State *L, const char *name, const char *text, unsigned owner, unsigned self, const char *more)
    {
      Call(L, name, text, owner, self, more);
    }

    void CallFunction(lua_State *L, const char *name, const char *text, unsigned owner, unsigned self,
                      LuaComponent *component)
    {
      Call(L, name, text, owner, self, component);
    }

    void CreateGlobalTable(lua_State *L, const char *name)
    {
      lua_getglobal(L, name);
      bool absent = lua_isnil(L, -1);
      lua_pop(L, 1);
      if (absent)
      {
        lua_newtable(L);
        lua_setglobal(L, name);
      }
    }

    namespace
    {
      // The dispatcher a bound function is published with: one made for its
      // argument count where there is one.
      lua_CFunction EntryFor(const Function *fn);
    }

    void BindFunction(lua_State *L, Function *fn, const char *name, const char *table)
    {
      if (fn)
        BindFunction(L, fn, name, table, EntryFor(fn));
    }

    void BindFunction(lua_State *L, Function *fn, const char *name, const char *table, lua_CFunction entry)
    {
      if (!L || !fn || !name || !entry)
        return;
      if (table)
      {
        lua_getglobal(L, table);
        if (!lua_istable(L, -1))
        {
          AssertPrint("lua_istable(L, -1)", kSource, __LINE__, "No table %s for function %s", table, name);
          lua_pop(L, 1);
          return;
        }
        lua_pushlightuserdata(L, fn);
        lua_pushcclosure(L, entry, 1);
        lua_setfield(L, -2, name);
        lua_settop(L, 0);
      }
      else if (fn->IsMethod())
      {
        const char *meta = fn->Signature()->GetContext()->GetMetatableName();
        // Raw, as every read of the registry after the scripts have run.
        lua_pushstring(L, meta ? meta : "");
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (!lua_istable(L, -1))
        {
          AssertPrint("lua_istable(L, -1)", kSource, __LINE__, "META TABLE DOES NOT EXIST!");
          lua_settop(L, 0);
          return;
        }
        lua_pushlightuserdata(L, fn);
        lua_pushcclosure(L, entry, 1);
        lua_setfield(L, -2, name);
        lua_settop(L, 0);
      }
      else
      {
        lua_pushlightuserdata(L, fn);
        lua_pushcclosure(L, entry, 1);
        lua_setglobal(L, name);
      }
    }

    lua_State *CallingState() { return BoundCall::g_callingState; }

    namespace BoundCall
    {
      // A script makes these in a loop or on every frame as easily as once:
      // each goes through the count of repeated lines.
      void ReportArgumentCount()
      {
        if (TakeBoundCallLine(nullptr, TRACE_ERROR, "Bound calls with the argument count wrong"))
          AssertPrint("given <= count && given >= fewest", kSource, __LINE__, "Argument count wrong!");
      }

      void ReportTooManyArguments()
      {
        if (TakeBoundCallLine(nullptr, TRACE_ERROR, "Bound calls of too many arguments"))
          AssertPrint("count <= kMaxArgs", kSource, __LINE__, "Too many arguments for a bound function");
      }

      void ReportTooLarge(const TypeInfo *type)
      {
        if (TakeBoundCallLine(nullptr, TRACE_ERROR, "Bound calls of a value too large", type->Name()))
          AssertPrint("type->Size() <= kSlotSize", kSource, __LINE__, "Value of type %s too large for a bound call",
                      type->Name());
      }

      void ReportInvalidSelf(const TypeInfo *context)
      {
        if (TakeBoundCallLine(nullptr, TRACE_ERROR, "Bound calls on an invalid self", context->Name()))
          AssertPrint("!fn->Context().IsValid()", kSource, __LINE__,
                      "Invalid binding: meta does not match for type %s", context->Name());
      }

      void ReadUserdataSlow(const LuaUserdata *record, Variable &out)
      {
        if (!record)
        {
          if (TakeBoundCallLine(nullptr, TRACE_ERROR, "Bound calls without a self"))
            AssertPrint("!lua_isuserdata(L, index)", kSource, __LINE__,
                        "Couldn't find self, try using :Func() and not .Func()");
          out = Variable(out.GetTypeInfo(), nullptr);
          return;
        }
        const TypeInfo *stored = record->m_variable.GetTypeInfo();
        // A userdata of another type is refused: its bytes mean something else.
        // Only a type and its pointer type share a metatable; an expected type
        // without one (never registered) matches nothing but itself.
        const TypeInfo *expected = out.GetTypeInfo();
        const char *expectedMeta = expected ? expected->GetMetatableName() : nullptr;
        const char *storedMeta = stored ? stored->GetMetatableName() : nullptr;
        bool related = !expected || stored == expected ||
                       (expectedMeta && storedMeta &&
                        (expectedMeta == storedMeta || std::strcmp(expectedMeta, storedMeta) == 0));
        if (!related)
        {
          if (TakeBoundCallLine(nullptr, TRACE_ERROR, "Bound calls given userdata of another type", expected->Name()))
            AssertPrint("stored type", kSource, __LINE__, "Userdata of type %s where %s was expected",
                        stored ? stored->Name() : "?", expected->Name());
          out = Variable(expected, nullptr);
          return;
        }
        // A plain record holds its value itself; only objects and spaces resolve.
        void *data = record->m_kind == LuaUserdata::Plain ? record->m_variable.GetData() : LuaTransfer::Resolve(*record);
        out = Variable(stored ? stored : expected, data);
      }

      int DispatchAny(lua_State *L, Function *fn)
      {
        return Dispatch<-1, AnyThunk>(L, fn);
      }

      int RaiseReadError(lua_State *L)
      {
        LuaTransfer::PushReadError(L);
        return lua_error(L);
      }
    }

    namespace
    {
      // The dispatch of a Function bound at run time, made for its argument
      // count; a signature changed since takes the general form.
      template <int N>
      int DispatchFixed(lua_State *L)
      {
        BoundCall::CallingScope scope(L);
        Function *fn = static_cast<Function *>(lua_touserdata(L, lua_upvalueindex(1)));
        if (!fn)
          return 0;
        if (fn->Signature()->ArgCount() != static_cast<std::uint32_t>(N))
          return BoundCall::DispatchAny(L, fn);
        return BoundCall::Dispatch<N, BoundCall::AnyThunk>(L, fn);
      }

      // Its closure function: a failed read is raised once the dispatch's
      // frame and its scope are gone.
      template <int N>
      int CallFixed(lua_State *L)
      {
        const int results = DispatchFixed<N>(L);
        if (results == BoundCall::kReadFailed) [[unlikely]]
          return BoundCall::RaiseReadError(L);
        return results;
      }

      int DispatchGeneral(lua_State *L)
      {
        BoundCall::CallingScope scope(L);
        Function *fn = static_cast<Function *>(lua_touserdata(L, lua_upvalueindex(1)));
        if (!fn)
          return 0;
        return BoundCall::DispatchAny(L, fn);
      }

      lua_CFunction EntryFor(const Function *fn)
      {
        switch (fn->Signature()->ArgCount())
        {
        case 0:
          return &CallFixed<0>;
        case 1:
          return &CallFixed<1>;
        case 2:
          return &CallFixed<2>;
        case 3:
          return &CallFixed<3>;
        default:
          return &CallBoundFunction;
        }
      }
    }

    int CallBoundFunction(lua_State *L)
    {
      const int results = DispatchGeneral(L);
      if (results == BoundCall::kReadFailed) [[unlikely]]
        return BoundCall::RaiseReadError(L);
      return results;
    }

    void UserdataToLua(lua_State *L, Variable *variable)
    {
      LuaUserdata record;
      record.m_variable = *variable;
      LuaTransfer::PushUserdata(L, record);
    }

    void UserdataFromLua(lua_State *L, int index, Variable *out)
    {
      BoundCall::ReadUserdata(L, index, *out);
    }
  }
}
