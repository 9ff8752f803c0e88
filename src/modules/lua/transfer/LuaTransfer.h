#pragma once

#include "modules/meta/Handle.h"
#include "modules/meta/Variable.h"

#include <cstdint>

#include <lua5.2/lua.hpp>

namespace Framework
{
  // What every engine userdata holds. Objects and components are kept by
  // their space's number and their own handle and resolved again at every
  // use, spaces by their number alone: a reference a script keeps past a pool
  // move finds the new address, one kept past a removal finds nothing.
  struct LuaUserdata
  {
    enum Kind : std::uint32_t
    {
      Plain = 0,
      Object = 1,
      Space = 2,
      Component = 3,
    };
    static constexpr std::uint32_t s_magic = 0x51564B55u;

    std::uint32_t m_magic = s_magic;
    std::uint32_t m_kind = Plain;
    Variable m_variable;
    std::uint64_t m_space = 0;
    Handle m_handle = Handle::null;
  };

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
    // Vectors are tables with the fields x, y (and z). A field the table
    // lacks is asked of its metatable, which runs a script; when that raises
    // the reader keeps the error (below) and stops.
    void Vec2ToLua(lua_State *L, Variable *var);
    void Vec2FromLua(lua_State *L, int index, Variable *var);
    void Vec3ToLua(lua_State *L, Variable *var);
    void Vec3FromLua(lua_State *L, int index, Variable *var);

    // The error of a reader whose script raised, kept for the bound call
    // that asked for the value: that call then ends without calling its
    // function and raises the error in the calling script, from its entry
    // point, where no object of the call is left to unwind.
    inline bool g_readFailed = false;
    inline bool ReadFailed() { return g_readFailed; }
    inline void ClearReadError() { g_readFailed = false; }
    // Pops the error value on top and keeps it.
    void KeepReadError(lua_State *L);
    // Pushes the kept error (a plain text when none was kept) and forgets it.
    void PushReadError(lua_State *L);
    // Makes the state's slot for a kept error, so keeping one never allocates.
    void PrepareReadErrors(lua_State *L);

    // Pushes a userdata of the record with the metatable of the variable's
    // type; reports "META TABLE DOES NOT EXIST!" when that type has none.
    void PushUserdata(lua_State *L, const LuaUserdata &record);
    // The record of an engine userdata at the index, or null for any other
    // value. Inline: every bound call reads its self and arguments through it.
    inline const LuaUserdata *ToUserdata(lua_State *L, int index)
    {
      // Null for every value but userdata; a light userdata has no length.
      const auto *record = static_cast<const LuaUserdata *>(lua_touserdata(L, index));
      if (!record || lua_rawlen(L, index) != sizeof(LuaUserdata))
        return nullptr;
      return record->m_magic == LuaUserdata::s_magic ? record : nullptr;
    }
    // The engine value a userdata refers to now: the resolved object,
    // component or space, or null when it is gone or was never there.
    void *Resolve(const LuaUserdata &record);

    // Objects and components (and pointers to them): a null pointer crosses as
    // nil, anything else as a userdata that re-resolves through its handle.
    void ObjectToLua(lua_State *L, Variable *var);
    void ObjectFromLua(lua_State *L, int index, Variable *var);
    void SpaceToLua(lua_State *L, Variable *var);
    void SpaceFromLua(lua_State *L, int index, Variable *var);

    // Sets the hooks above on the records of the basic types where no hook is
    // set yet, so values can cross before (or without) the registration table.
    void InstallBasicHooks();
    // The object and space hooks on every registered engine object type and
    // on every component type the factory knows.
    void InstallObjectHooks();
  }
}
