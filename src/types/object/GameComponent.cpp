/*
 * Compares and assigns components without knowing their classes, by walking the members that the
 * factory's type record lists and finding each at its byte offset. Both operators first check that
 * the two sides share a record. The owner is resolved through the space at each call.
 */
#include "types/object/GameComponent.h"

#include <cstring>
#include <string>

#include "engine/factory/Factory.h"
#include "modules/meta/TypeInfo.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    const TypeInfo *RecordOf(EComponent type) { return g_Factory ? g_Factory->GetComponentType(type) : nullptr; }
  }

  // With no record on either side, as when there is no factory, two components count as equal.
  // Strings are compared by content, since equal strings may hold different pointers; other
  // members are compared as bytes.
  bool GameComponent::operator==(const GameComponent &other) const
  {
    const TypeInfo *mine = RecordOf(m_componentType);
    if (mine != RecordOf(other.m_componentType))
      return false;
    if (!mine)
      return true;
    for (const Member &member : mine->GetMembers())
    {
      const char *a = reinterpret_cast<const char *>(this) + member.m_offset;
      const char *b = reinterpret_cast<const char *>(&other) + member.m_offset;
      if (member.m_type == GET_TYPE(std::string))
      {
        if (*reinterpret_cast<const std::string *>(a) != *reinterpret_cast<const std::string *>(b))
          return false;
      }
      else if (member.m_type && std::memcmp(a, b, member.m_type->Size()) != 0)
      {
        return false;
      }
    }
    return true;
  }

  // Does nothing when the records differ or are missing, and leaves members without a Copy as they
  // are.
  GameComponent &GameComponent::operator=(const GameComponent &other)
  {
    if (this == &other)
      return *this;
    const TypeInfo *mine = RecordOf(m_componentType);
    if (!mine || mine != RecordOf(other.m_componentType))
      return *this;
    for (const Member &member : mine->GetMembers())
    {
      if (!member.m_type || !member.m_type->Copy)
        continue;
      member.m_type->Copy(reinterpret_cast<char *>(this) + member.m_offset,
                          reinterpret_cast<const char *>(&other) + member.m_offset);
    }
    return *this;
  }

  GameObject *GameComponent::GetOwner() const
  {
    if (!m_space)
      return nullptr;
    return m_space->GetObject(m_owner);
  }
}
