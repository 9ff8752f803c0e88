/*
 * Carries values between C++ Variables and the Lua stack through pairs of hooks kept in TypeInfo:
 * one hook pushes the Variable's value, the other reads a stack index into it. InstallBasicHooks
 * and InstallObjectHooks attach the pairs. Engine objects and spaces cross as userdata records,
 * and those that hold a space's serial are looked up again when read, so one that is gone reads as
 * null. Vectors may run scripts in either direction, through ProtectedCall. An error raised while
 * reading one waits in a registry slot, flagged by g_readFailed, until PushReadError takes it;
 * PrepareReadErrors has to fill that slot first.
 */
#include "modules/lua/transfer/LuaTransfer.h"
#include "modules/lua/interface/ScriptGate.h"
#include "modules/lua/interface/ScriptPlace.h"

#include "engine/debug/Assert.h"
#include "engine/debug/TraceLog.h"
#include "engine/factory/Factory.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "modules/meta/Handle.h"
#include "modules/meta/TypeInfo.h"
#include "modules/meta/TypeOf.h"
#include "modules/meta/TypeRegistry.h"
#include "modules/meta/Variable.h"
#include "types/object/Generic.h"
#include "types/space/GameSpace.h"

#include <lua5.2/lua.hpp>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

namespace Framework
{
  namespace LuaTransfer
  {
    namespace
    {
      const char *const kSource = "modules\\lua\\transfer\\LuaTransfer";

      int VectorError(lua_State *L);

      // The registry slot of the error a reader keeps for its bound call.
      const char s_readErrorSlot = 0;

      // Called through ProtectedCall with the table as argument 1 and the key as argument 2. The
      // lookup honours __index, so whatever that raises stops at the protected call.
      int LookUpField(lua_State *L)
      {
        lua_gettable(L, 1);
        return 1;
      }

      // A vector's own fields are read as they are. One it lacks comes from
      // its metatable's __index, which is a script: it runs protected (an
      // error must not unwind through the engine's frames), and when it
      // raises, the error is kept for the bound call, which ends with it.
      // False then, and the field is left as it was.
      bool NumberAt(lua_State *L, int index, const char *field, float &out)
      {
        // Every way out goes back to this height, so a caller's stack is unchanged whether the
        // read worked or not.
        const int top = lua_gettop(L);
        lua_pushstring(L, field);
        lua_rawget(L, index);
        // Without a metatable lua_getmetatable pushes nothing, so the nil stays on top and reads
        // as 0 below. With one, the nil and the metatable are both dropped before the protected
        // lookup.
        if (lua_isnil(L, -1) && lua_getmetatable(L, index))
        {
          lua_settop(L, top);
          lua_pushcfunction(L, &LookUpField);
          lua_pushvalue(L, index);
          lua_pushstring(L, field);
          int status = LuaInterface::ProtectedCall(L, 2, 1, 0);
          if (status != LUA_OK)
          {
            // The gate says why it held the script.
            if (status == LuaInterface::kScriptsHeld)
            {
              // A held call leaves a nil where the error would be; the gate's reason replaces it,
              // so the bound call ends with a message that explains itself.
              lua_pop(L, 1);
              lua_pushstring(L, LuaInterface::ScriptsHeldReason());
            }
            KeepReadError(L);
            lua_settop(L, top);
            return false;
          }
        }
        // lua_isnumber also takes text that converts, so "2.5" reads as 2.5; nil, a table or other
        // text gives 0 and no report.
        out = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
        lua_settop(L, top);
        return true;
      }

      // Expects the table on top of the stack: once the number is pushed, the table is at -2.
      void PushField(lua_State *L, const char *field, float value)
      {
        lua_pushnumber(L, value);
        lua_setfield(L, -2, field);
      }

      // Message handler for the constructor call. It reports while the failing call is still on
      // the stack, so the line can be found, and returns nothing, so the error value becomes nil.
      int VectorError(lua_State *L)
      {
        LuaInterface::ReportRaisedError(L);
        lua_pop(L, 1);
        return 0;
      }

      // A vector is made by the scripts' constructor _R[meta].new; until the
      // scripts define one it is a plain table with the same fields, so no
      // lookup ever raises outside a protected call.
      void PushVector(lua_State *L, const char *meta, std::initializer_list<float> values, int count)
      {
        static const char *const kFields[] = {"x", "y", "z"};
        // The handler goes to top + 1 and the result ends up there too. With top = 5, the handler
        // is at 6, _R at 7, the metatable's table at 8 and the constructor at 9; the call's result
        // lands at 9, is moved to 6, and the rest is cut off.
        int top = lua_gettop(L);
        lua_pushcfunction(L, &VectorError);
        lua_getglobal(L, "_R");
        if (lua_istable(L, -1))
        {
          lua_getfield(L, -1, meta);
          if (lua_istable(L, -1))
          {
            lua_getfield(L, -1, "new");
            if (lua_isfunction(L, -1))
            {
              for (float value : values)
                lua_pushnumber(L, value);
              // A constructor the gate holds gives the plain table, as one
              // the scripts have not defined yet.
              int status = LuaInterface::ProtectedCall(L, count, 1, top + 1);
              if (status != LuaInterface::kScriptsHeld)
              {
                // A constructor that raised gives the script a nil, not the plain table: that one
                // is only for a constructor that is absent or held.
                if (status != LUA_OK)
                  lua_pushnil(L);
                lua_replace(L, top + 1);
                lua_settop(L, top + 1);
                return;
              }
            }
          }
        }
        // Reached from any depth of the lookups above, so whatever they left is dropped before the
        // plain table is pushed as the single result.
        lua_settop(L, top);
        lua_createtable(L, 0, count);
        int i = 0;
        for (float value : values)
          PushField(L, kFields[i++], value);
      }
    }

    // Creates the slot before it is needed: storing over a key that exists does not grow the
    // registry. False in the slot means that no error is kept.
    void PrepareReadErrors(lua_State *L)
    {
      lua_pushboolean(L, 0);
      lua_rawsetp(L, LUA_REGISTRYINDEX, &s_readErrorSlot);
    }

    // Takes the error from the top of the stack and pops it. There is one slot, so a second error
    // before PushReadError would replace the first.
    void KeepReadError(lua_State *L)
    {
      lua_rawsetp(L, LUA_REGISTRYINDEX, &s_readErrorSlot);
      g_readFailed = true;
    }

    // Pushes exactly one value, the kept error, and leaves both the slot and the flag ready for
    // the next read.
    void PushReadError(lua_State *L)
    {
      lua_rawgetp(L, LUA_REGISTRYINDEX, &s_readErrorSlot);
      // An error value of nil or false looks the same as an empty slot, so it too is given the
      // general text.
      if (!lua_toboolean(L, -1))
      {
        lua_pop(L, 1);
        lua_pushliteral(L, "an argument could not be read");
      }
      // Emptied with false, not nil, so the slot stays and keeping the
      // next error never allocates.
      lua_pushboolean(L, 0);
      lua_rawsetp(L, LUA_REGISTRYINDEX, &s_readErrorSlot);
      g_readFailed = false;
    }

    // The 32 bits are read as signed whatever the Variable's type: an unsigned 4294967295 reaches
    // the script as -1, and IntFromLua turns that back into all ones.
    void IntToLua(lua_State *L, Variable *var)
    {
      std::int32_t value = *static_cast<const std::int32_t *>(var->GetData());
      lua_pushinteger(L, static_cast<lua_Integer>(value));
    }

    // Text that converts counts as a number; anything else stores 0 without a report, unlike
    // FloatFromLua.
    void IntFromLua(lua_State *L, int index, Variable *var)
    {
      std::uint32_t value = 0;
      int isNumber = 0;
      lua_Number number = lua_tonumberx(L, index, &isNumber);
      // The range keeps the cast to 64 bits defined; NaN fails both comparisons and gives 0. The
      // fraction is cut and the low 32 bits are kept: 2.9 gives 2, and 4294967296 gives 0.
      if (isNumber)
      {
        // Through 64 bits so that both -1 and 4294967295 give all ones.
        std::int64_t wide = (number >= -9.2e18 && number <= 9.2e18) ? static_cast<std::int64_t>(number) : 0;
        value = static_cast<std::uint32_t>(wide);
      }
      *static_cast<std::uint32_t *>(var->GetData()) = value;
    }

    void FloatToLua(lua_State *L, Variable *var)
    {
      lua_pushnumber(L, *static_cast<const float *>(var->GetData()));
    }

    void FloatFromLua(lua_State *L, int index, Variable *var)
    {
      int isNumber = 0;
      lua_Number value = lua_tonumberx(L, index, &isNumber);
      // A script passes a wrong value as often as it calls: the report goes
      // through the count of repeated lines.
      if (!isNumber && LuaInterface::TakeBoundCallLine(L, TRACE_ERROR, "Bound calls given no number"))
        AssertPrint("isNumber", kSource, __LINE__, "Type mismatch!");
      *static_cast<float *>(var->GetData()) = isNumber ? static_cast<float>(value) : 0.0f;
    }

    void BoolToLua(lua_State *L, Variable *var)
    {
      lua_pushboolean(L, *static_cast<const bool *>(var->GetData()) ? 1 : 0);
    }

    // Lua's own truth rule: nil, false and a missing argument are false, while 0 and the empty
    // string are true. No type is refused, so nothing is reported.
    void BoolFromLua(lua_State *L, int index, Variable *var)
    {
      *static_cast<bool *>(var->GetData()) = lua_toboolean(L, index) != 0;
    }

    void CStringToLua(lua_State *L, Variable *var)
    {
      // A const char* Variable carries the characters themselves.
      const char *text = static_cast<const char *>(var->GetData());
      lua_pushstring(L, text ? text : "");
    }

    // The Variable is left pointing into Lua's own string, not at a copy, so the characters last
    // only as long as Lua keeps that string.
    void CStringFromLua(lua_State *L, int index, Variable *var)
    {
      if (!lua_isstring(L, index) && LuaInterface::TakeBoundCallLine(L, TRACE_ERROR, "Bound calls given no text"))
        AssertPrint("lua_isstring(L, index)", kSource, __LINE__, "Type mismatch! Wrong argument type lua->C++ ?");
      // lua_tostring turns a number into a string in its stack slot, so 12 becomes "12" there and
      // the slot keeps the characters alive.
      const char *text = lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER ? lua_tostring(L, index) : "";
      // A text Variable carries the characters themselves: re-point it.
      var->SetData(const_cast<char *>(text ? text : ""));
    }

    void StringToLua(lua_State *L, Variable *var)
    {
      const std::string &text = *static_cast<const std::string *>(var->GetData());
      // The length is passed along, so text with zero bytes inside arrives whole, where
      // CStringToLua stops at the first one.
      lua_pushlstring(L, text.data(), text.size());
    }

    void StringFromLua(lua_State *L, int index, Variable *var)
    {
      if (!lua_isstring(L, index) && LuaInterface::TakeBoundCallLine(L, TRACE_ERROR, "Bound calls given no text"))
        AssertPrint("lua_isstring(L, index)", kSource, __LINE__, "Type mismatch! Wrong argument type lua->C++ ?");
      std::string &text = *static_cast<std::string *>(var->GetData());
      size_t length = 0;
      const char *chars = nullptr;
      if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER)
        chars = lua_tolstring(L, index, &length);
      // This copies the characters, so the result does not depend on Lua keeping the string. A
      // value that is neither text nor number leaves the string empty.
      text.assign(chars ? chars : "", chars ? length : 0);
    }

    void Vec2ToLua(lua_State *L, Variable *var)
    {
      const Vec2 &v = *static_cast<const Vec2 *>(var->GetData());
      // The count must equal the length of the list: it is the argument count of the protected
      // call.
      PushVector(L, "__Vector2_MT", {v.x, v.y}, 2);
    }

    void Vec2FromLua(lua_State *L, int index, Variable *var)
    {
      Vec2 &v = *static_cast<Vec2 *>(var->GetData());
      if (!lua_istable(L, index))
      {
        v = Vec2();
        return;
      }
      // NumberAt pushes values before it uses the index, so a relative one would point elsewhere:
      // with three values on the stack, -1 is fixed as 3 here.
      index = lua_absindex(L, index);
      // After a failed x, y is not read, so no further script runs and the kept error is not
      // replaced. If y fails, v has the new x and its old y.
      if (NumberAt(L, index, "x", v.x))
        NumberAt(L, index, "y", v.y);
    }

    void Vec3ToLua(lua_State *L, Variable *var)
    {
      const Vec3 &v = *static_cast<const Vec3 *>(var->GetData());
      PushVector(L, "__Vector3_MT", {v.x, v.y, v.z}, 3);
    }

    void Vec3FromLua(lua_State *L, int index, Variable *var)
    {
      Vec3 &v = *static_cast<Vec3 *>(var->GetData());
      if (!lua_istable(L, index))
      {
        v = Vec3();
        return;
      }
      index = lua_absindex(L, index);
      // The chain stops at the first field that fails, for the same reason as in Vec2FromLua.
      if (NumberAt(L, index, "x", v.x) && NumberAt(L, index, "y", v.y))
        NumberAt(L, index, "z", v.z);
    }

    // Adds exactly one value, the userdata, even when its metatable cannot be found; it then goes
    // to the script without one.
    void PushUserdata(lua_State *L, const LuaUserdata &record)
    {
      void *block = lua_newuserdata(L, sizeof(LuaUserdata));
      new (block) LuaUserdata(record);
      const TypeInfo *type = record.m_variable.GetTypeInfo();
      const char *meta = type ? type->GetMetatableName() : nullptr;
      // Raw: a script can give the registry a metatable, and this runs
      // outside any protected call at start-up, where its raising aborts.
      lua_pushstring(L, meta ? meta : "");
      lua_rawget(L, LUA_REGISTRYINDEX);
      if (lua_type(L, -1) != LUA_TTABLE)
      {
        AssertPrint("lua_type(L, -1) != LUA_TTABLE", "modules\\lua\\interface\\LuaInterface", __LINE__,
                    "META TABLE DOES NOT EXIST!");
        lua_pop(L, 1);
        return;
      }
      lua_setmetatable(L, -2);
    }

    // Finds what the record stands for at the moment of use. Objects and components need both the
    // space's serial and the handle to be found; null means that either lookup failed.
    void *Resolve(const LuaUserdata &record)
    {
      switch (record.m_kind)
      {
      case LuaUserdata::Object:
      {
        GameSpace *space = GameSpace::FindBySerial(record.m_space);
        return space ? space->GetObject(record.m_handle) : nullptr;
      }
      case LuaUserdata::Component:
      {
        GameSpace *space = GameSpace::FindBySerial(record.m_space);
        return space ? space->GetComponentByHandle(record.m_handle) : nullptr;
      }
      case LuaUserdata::Space:
        return GameSpace::FindBySerial(record.m_space);
      default:
        // Other kinds of record are not looked up: the pointer stored in the Variable is the
        // answer.
        return record.m_variable.GetData();
      }
    }

    namespace
    {
      bool IsMeta(const TypeInfo *type, const char *meta)
      {
        // The pointers are compared first as a shortcut. strcmp takes no null, so a type without a
        // metatable name is no match, and callers must pass a text.
        const char *own = type ? type->GetMetatableName() : nullptr;
        return own && (own == meta || std::strcmp(own, meta) == 0);
      }

      // Whether an object of the stored type may be handed on as the expected
      // one: the same class, or a base every engine object shares.
      bool Compatible(const TypeInfo *expected, const TypeInfo *stored, const Generic *object)
      {
        // When either type is unknown there is nothing to compare, so the object is let through.
        if (!expected || !stored || expected == stored)
          return true;
        if (IsMeta(expected, stored->GetMetatableName() ? stored->GetMetatableName() : ""))
          return true;
        if (IsMeta(expected, "__Generic_MT"))
          return true;
        // Here the object itself decides, by its m_kind, so a component of any class passes and a
        // game object does not.
        if (IsMeta(expected, "__GameComponent_MT"))
          return object && object->m_kind == EGenerics::GameComponent;
        return false;
      }
    }

    void ObjectToLua(lua_State *L, Variable *var)
    {
      auto *object = static_cast<Generic *>(var->GetData());
      if (!object)
      {
        lua_pushnil(L);
        return;
      }
      LuaUserdata record;
      record.m_variable = *var;
      // Only an object that has both a space and a handle can be found again by Resolve, so the
      // kind, serial and handle are filled in just for those.
      if (object->m_space && object->m_self != Handle::null)
      {
        record.m_kind = object->m_kind == EGenerics::GameObject ? LuaUserdata::Object : LuaUserdata::Component;
        record.m_space = object->m_space->GetSerial();
        record.m_handle = object->m_self;
      }
      PushUserdata(L, record);
    }

    void ObjectFromLua(lua_State *L, int index, Variable *var)
    {
      const TypeInfo *expected = var->GetTypeInfo();
      const LuaUserdata *record = ToUserdata(L, index);
      // Null covers two cases, an argument that gives no record and an object that is gone.
      // Neither is reported here; the Variable simply gets a null pointer.
      void *resolved = record ? Resolve(*record) : nullptr;
      if (resolved && !Compatible(expected, record->m_variable.GetTypeInfo(), static_cast<Generic *>(resolved)))
      {
        // Compatible refuses only when both types are known, so both names can be read here. The
        // expected type is part of the count, so two expected types at one script line are counted
        // apart.
        if (LuaInterface::TakeBoundCallLine(L, TRACE_ERROR, "Bound calls given userdata of another type", expected->Name()))
          AssertPrint("stored type", kSource, __LINE__, "Userdata of type %s where %s was expected",
                      record->m_variable.GetTypeInfo()->Name(), expected->Name());
        resolved = nullptr;
      }
      *var = Variable(expected ? expected : (record ? record->m_variable.GetTypeInfo() : nullptr), resolved);
    }

    void SpaceToLua(lua_State *L, Variable *var)
    {
      auto *space = static_cast<GameSpace *>(var->GetData());
      if (!space)
      {
        lua_pushnil(L);
        return;
      }
      LuaUserdata record;
      record.m_kind = LuaUserdata::Space;
      record.m_variable = *var;
      record.m_space = space->GetSerial();
      PushUserdata(L, record);
    }

    void SpaceFromLua(lua_State *L, int index, Variable *var)
    {
      const LuaUserdata *record = ToUserdata(L, index);
      if (!record)
      {
        if (LuaInterface::TakeBoundCallLine(L, TRACE_ERROR, "Bound calls without a self"))
          AssertPrint("!lua_isuserdata(L, index)", "modules\\lua\\interface\\LuaInterface", __LINE__,
                      "Couldn't find self, try using :Func() and not .Func()");
        *var = Variable(var->GetTypeInfo(), nullptr);
        return;
      }
      // A record of an object or component gives null, so its pointer is never passed on as a
      // GameSpace. A space that is gone gives null as well.
      void *resolved = record->m_kind == LuaUserdata::Space ? Resolve(*record) : nullptr;
      *var = Variable(var->GetTypeInfo() ? var->GetTypeInfo() : record->m_variable.GetTypeInfo(), resolved);
    }

    namespace
    {
      // Fills only the hooks a type lacks, each on its own, so hooks set earlier stay.
      // InstallByName, in contrast, replaces them.
      void Install(TypeInfo *type, ToLuaHook to, FromLuaHook from)
      {
        if (!type->GetToLuaHook())
          type->SetToLuaHook(to);
        if (!type->GetFromLuaHook())
          type->SetFromLuaHook(from);
      }
    }

    void InstallBasicHooks()
    {
      // The integer hooks read and write exactly 32 bits of the Variable's data, so a type that
      // shares them must be that wide.
      Install(GET_TYPE(int), &IntToLua, &IntFromLua);
      Install(GET_TYPE(unsigned int), &IntToLua, &IntFromLua);
      Install(GET_TYPE(Handle), &IntToLua, &IntFromLua);
      Install(GET_TYPE(float), &FloatToLua, &FloatFromLua);
      Install(GET_TYPE(bool), &BoolToLua, &BoolFromLua);
      Install(GET_TYPE(const char *), &CStringToLua, &CStringFromLua);
      Install(GET_TYPE(std::string), &StringToLua, &StringFromLua);
      Install(GET_TYPE(Vec2), &Vec2ToLua, &Vec2FromLua);
      Install(GET_TYPE(Vec3), &Vec3ToLua, &Vec3FromLua);
    }

    namespace
    {
      void InstallByName(const std::string &name, ToLuaHook to, FromLuaHook from)
      {
        // The value type and the pointer type are separate registry entries, such as "GameObject"
        // and "GameObject*"; a name the registry does not know is skipped.
        for (const std::string &each : {name, name + "*"})
        {
          if (TypeInfo *type = TypeRegistry::FindType(each))
          {
            type->SetToLuaHook(to);
            type->SetFromLuaHook(from);
          }
        }
      }
    }

    // Types must be registered before this runs, since unknown names are passed over silently.
    // Running it again is harmless: the same hooks are set once more.
    void InstallObjectHooks()
    {
      for (const char *name : {"Generic", "GameComponent", "GameObject", "LuaComponent"})
        InstallByName(name, &ObjectToLua, &ObjectFromLua);
      InstallByName("GameSpace", &SpaceToLua, &SpaceFromLua);
      // Without a factory the component types cannot be listed, so only the names above get their
      // hooks.
      if (!g_Factory)
        return;
      for (int type = 0; type < static_cast<int>(EComponent::countComponents); ++type)
        if (const TypeInfo *info = g_Factory->GetComponentType(static_cast<EComponent>(type)))
          InstallByName(info->NameString(), &ObjectToLua, &ObjectFromLua);
    }
  }
}
