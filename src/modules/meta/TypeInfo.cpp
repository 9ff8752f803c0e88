/*
 * Fills type records, runs their per-type hooks and keeps the name map that finds them. A
 * registration names its record first and then enters it, because the stripped name is the map
 * key. Each dispatcher takes the record's own hook, then the shared default, and does nothing if
 * both are null. The map, the registration log and the defaults are function-local statics built
 * on first use, so registration also works from static initializers.
 */
#include "modules/meta/TypeInfo.h"
#include "modules/meta/TypeRegistry.h"

#include <cstring>

namespace Framework
{
  namespace Detail
  {
    TypeInfo *CreateTypeRecord()
    {
      TypeRegistry::Ensure();
      return new TypeInfo();
    }

    void TypeRecordDeleter::operator()(TypeInfo *record) const { delete record; }
  }

  void TypeInfo::SetNameAndSize(const char *name, std::uint32_t size)
  {
    std::string stripped;
    for (const char *c = name ? name : ""; *c; ++c)
      if (*c != ' ')
        stripped += *c;
    m_name = stripped;
    m_size = size;
  }

  void TypeInfo::AddMember(const TypeInfo *type, const char *name, std::uint32_t offset, bool luaExposed,
                           bool tweakable, const char *tweakLabel, Function setter, Function getter)
  {
    // Member takes the getter before the setter, the reverse of this parameter list; both are
    // Function, so a swap would still compile. Name and label are stored as bare pointers and must
    // outlive the record.
    m_members.emplace_back(name, offset, type, tweakLabel, tweakable, getter, setter, luaExposed);
  }

  const Member *TypeInfo::GetMember(const char *name) const
  {
    if (!name)
      return nullptr;
    for (const Member &member : m_members)
      if (member.m_name && std::strcmp(member.m_name, name) == 0)
        return &member;
    return nullptr;
  }

  TypeDefaults &TypeInfo::Defaults()
  {
    static TypeDefaults s_defaults;
    return s_defaults;
  }

  void TypeInfo::Serialize(File *file, Variable variable) const
  {
    if (SerializeHook hook = m_serialize ? m_serialize : Defaults().m_serialize)
      hook(file, variable);
  }

  void TypeInfo::Deserialize(File *file, Variable variable) const
  {
    if (DeserializeHook hook = m_deserialize ? m_deserialize : Defaults().m_deserialize)
      hook(file, variable);
  }

  void TypeInfo::ToLua(lua_State *L, Variable variable) const
  {
    if (!L)
      return;
    // The hook gets the address of this call's own copy, so the pointer is dead after the return.
    if (ToLuaHook hook = m_toLua ? m_toLua : Defaults().m_toLua)
      hook(L, &variable);
  }

  void TypeInfo::FromLua(lua_State *L, int index, Variable *out) const
  {
    if (!L)
      return;
    if (FromLuaHook hook = m_fromLua ? m_fromLua : Defaults().m_fromLua)
      hook(L, index, out);
  }

  void TypeInfo::Tweak(AntTweak::TBar *bar, Variable variable, const char *name, const char *group) const
  {
    if (TweakHook hook = m_tweakHook ? m_tweakHook : Defaults().m_tweak)
      hook(bar, &variable, name, group);
  }

  void TypeRegistry::Ensure() { Registry(); }

  TypeRegistry::Map &TypeRegistry::Registry()
  {
    static Map s_registry;
    return s_registry;
  }

  const TypeRegistry::Map &TypeRegistry::Types() { return Registry(); }

  bool TypeRegistry::Unregister(const std::string &name) { return Registry().erase(name) > 0; }

  namespace
  {
    std::vector<const TypeInfo *> &RegistrationLog()
    {
      static std::vector<const TypeInfo *> s_log;
      return s_log;
    }
  }

  const std::vector<const TypeInfo *> &TypeRegistry::Registrations() { return RegistrationLog(); }

  void TypeRegistry::Enter(TypeInfo *record)
  {
    // A repeated name replaces the map entry, while the log just grows; Unregister leaves the log
    // alone.
    Registry()[record->NameString()] = record;
    RegistrationLog().push_back(record);
  }

  TypeInfo *TypeRegistry::FindType(const char *name)
  {
    // A std::string must not be built from a null pointer.
    if (!name)
      return nullptr;
    return FindType(std::string(name));
  }

  TypeInfo *TypeRegistry::FindType(const std::string &name)
  {
    const Map &registry = Registry();
    auto found = registry.find(name);
    return found == registry.end() ? nullptr : found->second;
  }
}
