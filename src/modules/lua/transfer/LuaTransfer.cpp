#include "modules/lua/transfer/LuaTransfer.h"

#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "modules/meta/Handle.h"
#include "modules/meta/TypeInfo.h"
#include "modules/meta/TypeOf.h"
#include "modules/meta/Variable.h"

#include <lua5.2/lua.hpp>

#include <cstdint>
#include <string>

namespace Framework
{
  namespace LuaTransfer
  {
    namespace
    {
      lua_Number NumberAt(lua_State *L, int index, const char *field)
      {
        lua_getfield(L, index, field);
        lua_Number value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
        lua_pop(L, 1);
        return value;
      }

      void PushField(lua_State *L, const char *field, float value)
      {
        lua_pushnumber(L, value);
        lua_setfield(L, -2, field);
      }
    }

    void IntToLua(lua_State *L, Variable *var)
    {
      std::int32_t value = *static_cast<const std::int32_t *>(var->GetData());
      lua_pushinteger(L, static_cast<lua_Integer>(value));
    }

    void IntFromLua(lua_State *L, int index, Variable *var)
    {
      std::uint32_t value = 0;
      if (lua_isnumber(L, index))
      {
        // Through 64 bits so that both -1 and 4294967295 give all ones.
        lua_Number number = lua_tonumber(L, index);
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
      *static_cast<float *>(var->GetData()) = lua_isnumber(L, index) ? static_cast<float>(lua_tonumber(L, index)) : 0.0f;
    }

    void BoolToLua(lua_State *L, Variable *var)
    {
      lua_pushboolean(L, *static_cast<const bool *>(var->GetData()) ? 1 : 0);
    }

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

    void CStringFromLua(lua_State *L, int index, Variable *var)
    {
      const char *text = lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER ? lua_tostring(L, index) : "";
      // A text Variable carries the characters themselves: re-point it.
      var->SetData(const_cast<char *>(text ? text : ""));
    }

    void StringToLua(lua_State *L, Variable *var)
    {
      const std::string &text = *static_cast<const std::string *>(var->GetData());
      lua_pushlstring(L, text.data(), text.size());
    }

    void StringFromLua(lua_State *L, int index, Variable *var)
    {
      std::string &text = *static_cast<std::string *>(var->GetData());
      size_t length = 0;
      const char *chars = nullptr;
      if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER)
        chars = lua_tolstring(L, index, &length);
      text.assign(chars ? chars : "", chars ? length : 0);
    }

    void Vec2ToLua(lua_State *L, Variable *var)
    {
      const Vec2 &v = *static_cast<const Vec2 *>(var->GetData());
      lua_createtable(L, 0, 2);
      PushField(L, "x", v.x);
      PushField(L, "y", v.y);
    }

    void Vec2FromLua(lua_State *L, int index, Variable *var)
    {
      Vec2 &v = *static_cast<Vec2 *>(var->GetData());
      if (!lua_istable(L, index))
      {
        v = Vec2();
        return;
      }
      index = lua_absindex(L, index);
      v.x = static_cast<float>(NumberAt(L, index, "x"));
      v.y = static_cast<float>(NumberAt(L, index, "y"));
    }

    void Vec3ToLua(lua_State *L, Variable *var)
    {
      const Vec3 &v = *static_cast<const Vec3 *>(var->GetData());
      lua_createtable(L, 0, 3);
      PushField(L, "x", v.x);
      PushField(L, "y", v.y);
      PushField(L, "z", v.z);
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
      v.x = static_cast<float>(NumberAt(L, index, "x"));
      v.y = static_cast<float>(NumberAt(L, index, "y"));
      v.z = static_cast<float>(NumberAt(L, index, "z"));
    }

    namespace
    {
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
  }
}
