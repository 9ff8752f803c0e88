#include "physicslib/Circle.h"

namespace VantorFizz
{
  namespace
  {
    constexpr float Pi = 3.1415927f;
  }

  void Circle::SetDimensions(float a, float)
  {
    m_radius = a;
    ComputeMass();
  }

  // The inertia factor pi r^3 / 3 is the library's own choice, not the disc's
  // r^2 / 2: the game's feel of turning circles was tuned on it.
  void Circle::ComputeMass()
  {
    SetArea(Pi * m_radius * m_radius);
    SetInertia(Pi * m_radius * m_radius * m_radius / 3.0f);
    SetShapeType(SHAPE_CIRCLE);
  }
}
