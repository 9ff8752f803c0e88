/*
 * Forwards its overrides straight to RigidBody; the circle shape was chosen in the constructor.
 */
#include "components/physics/CircleCollider.h"

namespace Framework
{
  CircleCollider::~CircleCollider() = default;

  void CircleCollider::Initialize() { RigidBody::Initialize(); }

  void CircleCollider::Remove() { RigidBody::Remove(); }

  void CircleCollider::SetVelocity(const Vec3 &velocity) { RigidBody::SetVelocity(velocity); }
}
