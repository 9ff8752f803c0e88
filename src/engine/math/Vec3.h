/*
 * Three floats with value arithmetic, also used for planar work, where z stays 0. The compound
 * assignments are built on the plain operators, so both give the same results. Normalize changes
 * the vector itself, while GetNormal works on a copy.
 */
#pragma once

#include <cmath>

namespace Framework
{
  struct Vec3
  {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az = 0.0f) : x(ax), y(ay), z(az) {}

    constexpr Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    // Zero is not tested here: dividing by it gives infinities or NaN, unlike Normalize.
    constexpr Vec3 operator/(float s) const { return Vec3(x / s, y / s, z / s); }
    constexpr Vec3 operator+(const Vec3 &o) const { return Vec3(x + o.x, y + o.y, z + o.z); }
    constexpr Vec3 operator-(const Vec3 &o) const { return Vec3(x - o.x, y - o.y, z - o.z); }
    constexpr Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 &operator*=(float s) { return *this = *this * s; }
    Vec3 &operator/=(float s) { return *this = *this / s; }
    Vec3 &operator+=(const Vec3 &o) { return *this = *this + o; }
    Vec3 &operator-=(const Vec3 &o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3 &o) const { return x == o.x && y == o.y && z == o.z; }

    constexpr float Dot(const Vec3 &o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr Vec3 Cross(const Vec3 &o) const
    {
      // The order of the operands sets the sign: (1,0,0) cross (0,1,0) is (0,0,1), and swapping
      // them gives (0,0,-1).
      return Vec3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    Vec3 &Normalize()
    {
      float length = Length();
      if (length != 0.0f)
      {
        x /= length;
        y /= length;
        z /= length;
      }
      return *this;
    }
    // The planar normal (y, -x, 0), normalised when it has a length.
    Vec3 GetNormal() const
    {
      // The z component is ignored: (0, 2, 5) gives (2, 0, 0) and then (1, 0, 0).
      Vec3 normal(y, -x, 0.0f);
      return normal.Normalize();
    }
  };

  constexpr Vec3 operator*(float s, const Vec3 &v) { return v * s; }
}
