#pragma once

#include <cmath>

#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

namespace Framework
{
  // Row-major 2x2 matrix; built from an angle it is the rotation by that angle.
  struct Mat2
  {
    float m00 = 1.0f, m01 = 0.0f;
    float m10 = 0.0f, m11 = 1.0f;

    Mat2() = default;
    explicit Mat2(float angle)
      : m00(std::cos(angle)), m01(-std::sin(angle)), m10(std::sin(angle)), m11(std::cos(angle))
    {
    }

    Vec2 operator*(const Vec2 &v) const { return Vec2(m00 * v.x + m01 * v.y, m10 * v.x + m11 * v.y); }
  };

  // Row-major 3x3 matrix; identity by default, a rotation about z from an angle.
  struct Mat3
  {
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    Mat3() = default;
    explicit Mat3(float angle)
    {
      m[0][0] = std::cos(angle);
      m[0][1] = -std::sin(angle);
      m[1][0] = std::sin(angle);
      m[1][1] = std::cos(angle);
    }

    void SetIdentity() { *this = Mat3(); }

    Vec3 operator*(const Vec3 &v) const
    {
      return Vec3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                  m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                  m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    }
  };
}
