#pragma once

struct lua_State;

namespace Framework
{
  class Variable;

  // Conversions of plain values between the Lua stack and Variables. Every
  // reader accepts a missing or wrong-typed value and writes a neutral one
  // (0, false, empty text), so a careless script never reads garbage.
  namespace LuaTransfer
  {
    // 32-bit values go to Lua sign-extended and come back truncated to 32 bits,
    // so Handle::null is -1 on both sides.
    void IntToLua(lua_State *L, Variable *var);
    void IntFromLua(lua_State *L, int index, Variable *var);
    void FloatToLua(lua_State *L, Variable *var);
    void FloatFromLua(lua_State *L, int index, Variable *var);
    void BoolToLua(lua_State *L, Variable *var);
    void BoolFromLua(lua_State *L, int index, Variable *var);
    // A text read from Lua points into the Lua string (valid while the value
    // stays on the stack); a non-text reads as "" and never as null.
    void CStringToLua(lua_State *L, Variable *var);
    void CStringFromLua(lua_State *L, int index, Variable *var);
    void StringToLua(lua_State *L, Variable *var);
    void StringFromLua(lua_State *L, int index, Variable *var);
    // Vectors are tables with the fields x, y (and z).
    void Vec2ToLua(lua_State *L, Variable *var);
    void Vec2FromLua(lua_State *L, int index, Variable *var);
    void Vec3ToLua(lua_State *L, Variable *var);
    void Vec3FromLua(lua_State *L, int index, Variable *var);

    // Sets the hooks above on the records of the basic types where no hook is
    // set yet, so values can cross before (or without) the registration table.
    void InstallBasicHooks();
  }
}
