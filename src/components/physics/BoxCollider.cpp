/*
 * Forwards its overrides straight to RigidBody; the box shape was chosen in the constructor.
 */
#include "components/physics/BoxCollider.h"

namespace Framework
{
  BoxCollider::~BoxCollider() = default;

  void BoxCollider::Initialize() { RigidBody::Initialize(); }

  void BoxCollider::Remove() { RigidBody::Remove(); }

  void BoxCollider::SetVelocity(const Vec3 &velocity) { RigidBody::SetVelocity(velocity); }
}
