#pragma once

#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"

#include <vector>

namespace Framework
{
  // What the physics debug pass asks to be drawn, kept as plain records so
  // whichever renderer is present draws them after the world. World units;
  // colours are straight (red, green, blue, alpha).
  struct PhysicsDebugLine
  {
    Vec3 m_from;
    Vec3 m_to;
    Vec4 m_colour;
  };

  struct PhysicsDebugCircle
  {
    Vec3 m_centre;
    float m_radius = 0.0f;
    Vec4 m_colour;
  };

  struct PhysicsDebugRay
  {
    Vec3 m_origin;
    Vec3 m_direction;
    Vec4 m_colour;
  };

  struct PhysicsDebugDrawing
  {
    std::vector<PhysicsDebugLine> m_lines;
    std::vector<PhysicsDebugCircle> m_circles;
    std::vector<PhysicsDebugRay> m_rays;

    void Clear()
    {
      m_lines.clear();
      m_circles.clear();
      m_rays.clear();
    }
  };

  // Body and manifold counts of the last space the debug pass drew.
  struct PhysicsStatistics
  {
    int m_bodyCount = 0;
    int m_manifoldCount = 0;
  };
}
