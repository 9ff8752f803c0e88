#include "engine/core/EngineLua.h"

#include "engine/core/Engine.h"
#include "engine/debug/Assert.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/RepeatedLines.h"
#include "engine/debug/TraceLog.h"
#include "modules/lua/interface/LuaInterface.h"
#include "modules/lua/interface/ScriptPlace.h"
#include "modules/lua/transfer/LuaTransfer.h"
#include "modules/meta/Enums.h"
#include "modules/meta/Member.h"
#include "modules/meta/TypeInfo.h"
#include "modules/meta/TypeRegistry.h"
#include "types/object/GameComponent.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <lua5.2/lua.hpp>

#include <ctime>
#include <string>

namespace Framework
{
  namespace EngineLua
  {
    namespace
    {
      const char *const kSource = "engine\\core\\EngineLua";

      GameSpace *FindSpace(const char *name)
      {
        GameSpace *space = g_Engine ? g_Engine->GetSpace(name) : nullptr;
        QUORVIK_ASSERT(space != nullptr, kSource, "Space not found: %s", name ? name : "");
        return space;
      }

      GameObject *FindObject(const char *space, unsigned int handle)
      {
        GameSpace *found = FindSpace(space);
        return found ? found->GetObject(Handle(handle)) : nullptr;
      }

      // The class whose members a script's object carries: a component's own
      // type, the object type, or the type the userdata was made with.
      const TypeInfo *ActualType(const LuaUserdata &record, void *resolved)
      {
        const TypeInfo *stored = record.m_variable.GetTypeInfo();
        if (!stored)
          return nullptr;
        if (stored->GetToLuaHook() == &LuaTransfer::ObjectToLua)
        {
          auto *generic = static_cast<Generic *>(resolved);
          if (generic->m_kind == EGenerics::GameComponent)
            return static_cast<GameComponent *>(generic)->m_typeInfo;
          if (generic->m_kind == EGenerics::GameObject)
            return TypeRegistry::FindType("GameObject");
        }
        std::string name = stored->NameString();
        if (!name.empty() && name.back() == '*')
          if (const TypeInfo *pointee = TypeRegistry::FindType(name.substr(0, name.size() - 1)))
            return pointee;
        return stored;
      }

      bool Owns(const TypeInfo *type, const Member *member)
      {
        if (!type || !member)
          return false;
        for (const Member &each : type->GetMembers())
          if (&each == member)
            return true;
        return false;
      }

      // The address of the member's value in the object the first argument
      // names, or null (reported) when either does not hold.
      void *MemberAddress(lua_State *L, Member *member)
      {
        const LuaUserdata *record = LuaTransfer::ToUserdata(L, 1);
        void *resolved = record ? LuaTransfer::Resolve(*record) : nullptr;
        if (!resolved)
        {
          AssertPrint("object != nullptr", kSource, __LINE__, "The object no longer exists");
          return nullptr;
        }
        const TypeInfo *type = ActualType(*record, resolved);
        if (!Owns(type, member))
        {
          AssertPrint("member of type", kSource, __LINE__, "No member %s in type %s",
                      member && member->m_name ? member->m_name : "?", type ? type->Name() : "?");
          return nullptr;
        }
        return static_cast<char *>(resolved) + member->m_offset;
      }
    }

    void Error(const char *text)
    {
      // A script's own report, from a loop or every frame: counted as the
      // engine's Lua errors are, by the place it comes from.
      if (!text)
        text = "";
      LuaInterface::PositionBuffer buffer;
      if (TakeRepeatedLine(TRACE_ERROR, "LuaError", LuaInterface::ReportKey(LuaInterface::CallingState(), text, buffer)))
        Trace(0, "LuaError: %s", text);
    }

    void Quit()
    {
      if (g_Engine)
        g_Engine->Quit();
    }

    GameSpace *GetSpace(const char *name) { return g_Engine ? g_Engine->GetSpace(name) : nullptr; }

    GameSpace *CreateSpace(const char *name)
    {
      if (!g_Engine)
        return nullptr;
      // Every space may be saved and played in the editor under its name:
      // one that cannot be a file name is refused here, where the script
      // asks for it, not later where a save or play could not go on.
      const std::string asked = name ? name : "";
      if (!IsContentName(asked))
      {
        Trace(TRACE_ERROR, "engine.CreateSpace: no space is made: %s", ContentNameRefusal(asked).c_str());
        return nullptr;
      }
      std::string free = g_Engine->FreeSpaceName(asked);
      return g_Engine->CreateSpace(free.c_str());
    }

    void RemoveSpace(const char *name)
    {
      if (GameSpace *space = GetSpace(name))
        space->Destroy();
    }

    void Wipe()
    {
      if (g_Engine)
        g_Engine->ClearSpaces();
    }

    GameComponent *GetComponent(const char *space, unsigned int object, const char *type)
    {
      GameObject *found = FindObject(space, object);
      Enum &components = EnumOf<EComponent>();
      if (!found || !type || !components.HasLiteral(type))
        return nullptr;
      unsigned int value = static_cast<unsigned>(components.GetValue(type));
      if (value >= static_cast<unsigned>(COMPONENT_SLOTS))
        return nullptr;
      return found->GetComponentOfType(static_cast<int>(value));
    }

    void DestroyObject(const char *space, unsigned int object)
    {
      if (GameObject *found = FindObject(space, object))
        found->Destroy();
    }

    void SetVariable(Generic *, Member *member, int)
    {
      lua_State *L = LuaInterface::CallingState();
      const TypeInfo *type = L && member ? member->m_type : nullptr;
      if (!type || !type->PlacementNew || !type->Copy || !type->PlacementDelete || type->Size() > 256)
        return;
      alignas(16) unsigned char storage[256];
      Variable value(type, storage);
      value.PlacementNew();
      value.FromLua(L, 3);
      // A value whose script raised changes nothing; the bound call ends
      // with that error.
      if (LuaTransfer::ReadFailed())
      {
        value.SetData(storage);
        value.PlacementDelete();
        return;
      }
      // Reading the value can run a script (a vector's __index) that moves
      // the object's pool: its address is only taken once the value is read.
      void *target = MemberAddress(L, member);
      // A text reader re-points the Variable at Lua's characters.
      if (target && value.GetData())
        type->Copy(target, value.GetData());
      value.SetData(storage);
      value.PlacementDelete();
    }

    void GetVariable(Generic *, Member *member)
    {
      lua_State *L = LuaInterface::CallingState();
      if (!L)
        return;
      void *source = MemberAddress(L, member);
      if (source)
        Variable(member->m_type, source).ToLua(L);
      else
        lua_pushnil(L);
    }

    void SendComponentList(int count, int)
    {
      lua_State *L = LuaInterface::CallingState();
      if (!g_Engine || !L)
        return;
      std::vector<std::string> &list = g_Engine->GetComponentList();
      list.clear();
      if (lua_istable(L, 2) && count > 0)
      {
        // The count comes from the script: it is bounded by the highest
        // index the table really holds, so a huge one ends at the list's end.
        lua_Integer last = 0;
        lua_pushnil(L);
        while (lua_next(L, 2))
        {
          lua_pop(L, 1);
          if (lua_type(L, -1) == LUA_TNUMBER)
          {
            lua_Number key = lua_tonumber(L, -1);
            if (key >= 1 && key <= static_cast<lua_Number>(count) && key > static_cast<lua_Number>(last) &&
                key == static_cast<lua_Number>(static_cast<lua_Integer>(key)))
              last = static_cast<lua_Integer>(key);
          }
        }
        for (lua_Integer i = 1; i <= last; ++i)
        {
          lua_rawgeti(L, 2, static_cast<int>(i));
          // Only texts enter the list; a hole or another value is skipped.
          if (lua_type(L, -1) == LUA_TSTRING)
            list.emplace_back(lua_tostring(L, -1));
          lua_pop(L, 1);
        }
      }
      lua_settop(L, 0);
    }

    const char *DateTime()
    {
      static thread_local char text[16];
      std::time_t now = std::time(nullptr);
      std::tm local{};
      if (!localtime_r(&now, &local) || !std::strftime(text, sizeof(text), "%H:%M:%S", &local))
        text[0] = '\0';
      return text;
    }

    void ChangeLevel(const char *name)
    {
      if (g_Engine)
        g_Engine->ChangeLevel(name ? name : "");
    }
  }
}
