/*
 * Keeps a body's derived values in step with their sources: mass, inertia and their inverses
 * follow the shape's area and the density, so the shape is updated first, and the cached rotation
 * follows the angle.
 */
#include "physicslib/PhysicsBody.h"

#include <utility>

namespace VantorFizz
{
  PhysicsBody::PhysicsBody(std::unique_ptr<Shape> shape, const PhysicsMaterial &material, bool callback,
                           const Vec3 &position, float rotation, std::uint32_t userData)
    : m_shape(std::move(shape)), m_material(material), m_collisionCallback(callback), m_position(position),
      m_userData(userData)
  {
    SetOrientation(rotation);
    m_shape->ComputeMass();
    ComputeMass();
    // Nothing with no mass can be pushed, so it joins the static group
    // whatever was asked for.
    if (m_mass == 0.0f)
      m_collisionGroup = GROUP_STATIC;
  }

  void PhysicsBody::ComputeMass()
  {
    m_mass = m_material.m_density * m_shape->GetArea();
    // A zero mass gets a zero inverse instead of a division by zero, so forces and impulses
    // multiplied by it add nothing to a static body's velocity.
    m_inverseMass = m_mass != 0.0f ? 1.0f / m_mass : 0.0f;
    m_inertia = m_shape->GetInertia() * m_mass;
    m_inverseInertia = m_inertia != 0.0f ? 1.0f / m_inertia : 0.0f;
  }

  void PhysicsBody::SetShapeSize(float width, float height)
  {
    m_shape->SetDimensions(width, height);
    ComputeMass();
  }

  void PhysicsBody::SetOrientation(float orientation)
  {
    m_orientation = orientation;
    m_rotation = Rotation::FromAngle(orientation);
  }
}
