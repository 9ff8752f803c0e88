#pragma once

#include "components/physics/RigidBody.h"

namespace Framework
{
  // A box body of m_width x m_height world units.
  class BoxCollider : public RigidBody
  {
  public:
    BoxCollider() : RigidBody(SHAPE_BOX) {}
    BoxCollider(const BoxCollider &) = default;
    BoxCollider(BoxCollider &&) = default;
    ~BoxCollider() override;

    void Initialize() override;
    void Remove() override;
    void SetVelocity(const Vec3 &velocity) override;
  };
}
