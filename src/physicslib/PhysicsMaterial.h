#pragma once

namespace VantorFizz
{
  // Copied into every body when it is made, so later edits of a named material
  // touch only bodies made afterwards. The defaults are what a lookup of an
  // unknown material name yields.
  struct PhysicsMaterial
  {
    float m_density = 0.1f;
    float m_restitution = 0.5f;
    float m_firstFriction = 0.5f;
    float m_secondFriction = 0.25f;
  };
}
