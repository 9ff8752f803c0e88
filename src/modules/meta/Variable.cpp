/*
 * Hands each operation to the type's record and does nothing when no type is set; the data pointer
 * goes along as it is, null included.
 */
#include "modules/meta/Variable.h"
#include "modules/meta/TypeInfo.h"

namespace Framework
{
  void Variable::PlacementNew() const
  {
    if (m_type && m_type->PlacementNew)
      m_type->PlacementNew(m_data);
  }

  void Variable::PlacementDelete() const
  {
    if (m_type && m_type->PlacementDelete)
      m_type->PlacementDelete(m_data);
  }

  void Variable::Serialize(File *file) const
  {
    if (m_type)
      m_type->Serialize(file, *this);
  }

  void Variable::Deserialize(File *file) const
  {
    if (m_type)
      m_type->Deserialize(file, *this);
  }

  void Variable::ToLua(lua_State *L) const
  {
    if (m_type)
      m_type->ToLua(L, *this);
  }

  // Passes this rather than a copy, so a hook can change the caller's data pointer or type.
  void Variable::FromLua(lua_State *L, int index)
  {
    if (m_type)
      m_type->FromLua(L, index, this);
  }

  void Variable::Tweak(AntTweak::TBar *bar, const char *name, const char *group) const
  {
    if (m_type)
      m_type->Tweak(bar, *this, name, group);
  }
}
