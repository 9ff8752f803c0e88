#pragma once

#include "engine/math/Vec3.h"

#include <cmath>

namespace VantorFizz
{
  using Framework::Vec3;

  // A planar rotation about z. Cosine and sine are evaluated in double precision
  // and rounded to float, so every body turns the same way wherever its
  // rotation is rebuilt.
  struct Rotation
  {
    float m_cos = 1.0f;
    float m_sin = 0.0f;

    static Rotation FromAngle(float angle)
    {
      double radians = static_cast<double>(angle);
      return Rotation{static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians))};
    }

    // (x, y) -> (x cos - y sin, x sin + y cos); z is carried along.
    Vec3 Apply(const Vec3 &v) const { return Vec3(v.x * m_cos - v.y * m_sin, v.x * m_sin + v.y * m_cos, v.z); }
    // The inverse rotation.
    Vec3 ApplyInverse(const Vec3 &v) const { return Vec3(v.x * m_cos + v.y * m_sin, -v.x * m_sin + v.y * m_cos, v.z); }
  };
}
