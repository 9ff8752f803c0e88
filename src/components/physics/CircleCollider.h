#pragma once

#include "components/physics/RigidBody.h"

namespace Framework
{
  // A circle body whose radius is m_width; m_height is ignored.
  class CircleCollider : public RigidBody
  {
  public:
    CircleCollider() : RigidBody(SHAPE_CIRCLE) {}
    CircleCollider(const CircleCollider &) = default;
    CircleCollider(CircleCollider &&) = default;
    ~CircleCollider() override;

    void Initialize() override;
    void Remove() override;
    void SetVelocity(const Vec3 &velocity) override;
  };
}
