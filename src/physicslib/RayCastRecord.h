#pragma once

#include "engine/math/Vec3.h"

#include <cstdint>
#include <vector>

namespace VantorFizz
{
  using Framework::Vec3;

  // The request and result of one ray cast, in world units.
  struct RayCastRecord
  {
    Vec3 m_origin;
    Vec3 m_direction; // need not be unit length
    bool m_nearest = false;
    int m_collisionGroup = 0; // the ray's row of the collision matrix
    void *m_space = nullptr;  // set by the cast to the space's user data
    Vec3 m_nearestPoint;      // nearest mode only
    std::uint32_t m_nearestUserData = 0;
    std::vector<Vec3> m_hits; // positions of every body hit, in pool order
  };
}
