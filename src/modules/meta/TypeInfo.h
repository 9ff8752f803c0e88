#pragma once

#include "modules/meta/Member.h"
#include "modules/meta/TypeOf.h"
#include "modules/meta/Variable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Framework
{
  using SerializeHook = void (*)(File *file, Variable variable);
  using DeserializeHook = void (*)(File *file, Variable variable);
  using ToLuaHook = void (*)(lua_State *L, Variable *variable);
  using FromLuaHook = void (*)(lua_State *L, int index, Variable *out);
  using TweakHook = void (*)(AntTweak::TBar *bar, Variable *variable, const char *name, const char *group);

  // The routines a dispatcher falls back to when a record has no hook of its
  // own. They belong to later subsystems (the text serializer, the Lua bridge,
  // the tweak module), which install them at start-up; while one is unset the
  // dispatcher does nothing.
  struct TypeDefaults
  {
    SerializeHook m_serialize = nullptr;
    DeserializeHook m_deserialize = nullptr;
    ToLuaHook m_toLua = nullptr;
    FromLuaHook m_fromLua = nullptr;
    TweakHook m_tweak = nullptr;
  };

  // One record per reflected type: how to make, copy and destroy a value
  // without knowing its type, its size and name, its members, and how its
  // values are written, read, sent to Lua and shown in the tweak bars.
  // A record starts empty; GET_TYPE of a type never registered yields one.
  class TypeInfo
  {
  public:
    // The seven lifetime operations (see Lifetime.h), chosen at registration.
    void *(*New)() = nullptr;
    void *(*Copy)(void *dest, const void *src) = nullptr;
    void (*Delete)(void *value) = nullptr;
    void (*NewCopy)(void **out, const void *src) = nullptr;
    void *(*PlacementNew)(void *where) = nullptr;
    void (*PlacementDelete)(void *where) = nullptr;
    void (*PlacementCopy)(void *dest, const void *src) = nullptr;

    TypeInfo() = default;
    TypeInfo(const TypeInfo &) = delete;
    TypeInfo &operator=(const TypeInfo &) = delete;

    // Stores the name with every blank (code 32) removed: "unsigned int"
    // becomes unsignedint.
    void SetNameAndSize(const char *name, std::uint32_t size);

    void SetTweakType(int code) { m_tweakType = code; }
    void SetSerializeHook(SerializeHook hook) { m_serialize = hook; }
    void SetDeserializeHook(DeserializeHook hook) { m_deserialize = hook; }
    void SetToLuaHook(ToLuaHook hook) { m_toLua = hook; }
    void SetFromLuaHook(FromLuaHook hook) { m_fromLua = hook; }
    void SetTweakHook(TweakHook hook) { m_tweakHook = hook; }
    void SetLuaMetaTable(const char *name) { m_luaMetaTable = name; }
    void SetPOD(bool isPOD) { m_isPOD = isPOD; }

    // Appends a member; the setter comes before the getter.
    void AddMember(const TypeInfo *type, const char *name, std::uint32_t offset, bool luaExposed, bool tweakable,
                   const char *tweakLabel, Function setter, Function getter);

    const char *Name() const { return m_name.c_str(); }
    const std::string &NameString() const { return m_name; }
    std::uint32_t Size() const { return m_size; }
    int TweakType() const { return m_tweakType; }
    bool IsPOD() const { return m_isPOD; }
    const char *GetLuaMetaTable() const { return m_luaMetaTable; }
    const char *GetMetatableName() const { return m_luaMetaTable; }
    const std::vector<Member> &GetMembers() const { return m_members; }
    // The first member registered under exactly this name, or null.
    const Member *GetMember(const char *name) const;

    SerializeHook GetSerializeHook() const { return m_serialize; }
    DeserializeHook GetDeserializeHook() const { return m_deserialize; }
    ToLuaHook GetToLuaHook() const { return m_toLua; }
    FromLuaHook GetFromLuaHook() const { return m_fromLua; }
    TweakHook GetTweakHook() const { return m_tweakHook; }

    // Dispatchers: the record's hook when set, else the installed default.
    void Serialize(File *file, Variable variable) const;
    void Deserialize(File *file, Variable variable) const;
    void ToLua(lua_State *L, Variable variable) const;
    void FromLua(lua_State *L, int index, Variable *out) const;
    void Tweak(AntTweak::TBar *bar, Variable variable, const char *name, const char *group) const;

    static TypeDefaults &Defaults();

  private:
    std::uint32_t m_size = 0;
    std::string m_name;
    int m_tweakType = 0;
    std::vector<Member> m_members;
    const char *m_luaMetaTable = nullptr;
    SerializeHook m_serialize = nullptr;
    DeserializeHook m_deserialize = nullptr;
    ToLuaHook m_toLua = nullptr;
    FromLuaHook m_fromLua = nullptr;
    TweakHook m_tweakHook = nullptr;
    bool m_isPOD = false;
  };
}
