/*
 * Keeps an object's pose either in its own fields or in an attached physics body. SetPhysicsBody
 * switches between the two, and the translation and rotation accessors pick the source on each
 * call, falling back to the fields when the space has no physics world. Scale always stays in the
 * fields.
 */
#include "components/transform/Transform.h"

#include "physicslib/PhysicsSpace.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    VantorFizz::PhysicsSpace *PhysicsOf(const Transform &transform)
    {
      return transform.m_space ? transform.m_space->m_physicsSpace : nullptr;
    }
  }

  Transform &Transform::operator=(const Transform &other)
  {
    if (this == &other)
      return *this;
    // Read through the getters, because the other's fields may be out of date while a body drives
    // it.
    Vec3 translation = other.GetTranslation();
    float rotation = other.GetRotation();
    m_translation = translation;
    m_rotation = rotation;
    m_scale = other.m_scale;
    return *this;
  }

  Vec3 Transform::GetTranslation(bool) const
  {
    if (m_physics)
      if (VantorFizz::PhysicsSpace *physics = PhysicsOf(*this))
        return physics->GetBodyPosition(m_body);
    return m_translation;
  }

  float Transform::GetRotation(bool) const
  {
    if (m_physics)
      if (VantorFizz::PhysicsSpace *physics = PhysicsOf(*this))
        return physics->GetBodyRotation(m_body);
    return m_rotation;
  }

  Vec3 Transform::GetScale(bool) const { return m_scale; }

  void Transform::SetTranslation(const Vec3 &translation)
  {
    VantorFizz::PhysicsSpace *physics = m_physics ? PhysicsOf(*this) : nullptr;
    if (physics)
      physics->SetBodyPosition(m_body, translation);
    else
      m_translation = translation;
    // Sent whether the body or the field took the value; SetScale sends nothing.
    Notify();
  }

  void Transform::SetRotation(float rotation)
  {
    VantorFizz::PhysicsSpace *physics = m_physics ? PhysicsOf(*this) : nullptr;
    if (physics)
      physics->SetBodyRotation(m_body, rotation);
    else
      m_rotation = rotation;
    Notify();
  }

  void Transform::SetScale(const Vec3 &scale) { m_scale = scale; }

  void Transform::SetPhysicsBody(Handle body)
  {
    m_body = body;
    // m_physics follows the handle, so a null one sends reads and writes back to the fields, which
    // keep their earlier values.
    m_physics = !(body == Handle::null);
  }

  void Transform::Notify()
  {
    if (!m_notify)
      return;
    if (GameObject *owner = GetOwner())
      owner->GetHooks().Call(Events::TransformDirty);
  }
}
