#pragma once

#include "modules/functionbinding/Function.h"

#include <cstdint>

namespace Framework
{
  // One reflected data member: where it lies in its owner, its type, whether
  // scripts and the editor see it, and the bound setter the editor applies an
  // edited value through (getters are kept empty).
  class Member
  {
  public:
    Member() = default;
    Member(const char *name, std::uint32_t offset, const TypeInfo *type, const char *tweakLabel, bool tweakable,
           const Function &getter, const Function &setter, bool luaExposed)
      : m_name(name), m_offset(offset), m_type(type), m_tweakLabel(tweakLabel), m_tweakable(tweakable),
        m_getter(getter), m_setter(setter), m_luaExposed(luaExposed)
    {
    }

    bool IsLuaExposed() const { return m_luaExposed; }
    // Copies, so their context is empty.
    Function Getter() const { return m_getter; }
    Function Setter() const { return m_setter; }

    // The member's value inside the owner at `owner`.
    Variable Of(void *owner) const { return Variable(m_type, static_cast<char *>(owner) + m_offset); }

    const char *m_name = nullptr;
    std::uint32_t m_offset = 0;
    const TypeInfo *m_type = nullptr;
    const char *m_tweakLabel = nullptr;
    bool m_tweakable = false;
    Function m_getter;
    Function m_setter;
    bool m_luaExposed = false;
  };
}
