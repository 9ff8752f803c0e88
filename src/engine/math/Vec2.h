/*
 * A pair of floats with value arithmetic. The operators return new vectors, while += and Normalize
 * change the vector in place and return it for chaining.
 */
#pragma once

#include <cmath>

namespace Framework
{
  struct Vec2
  {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}

    constexpr Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    constexpr Vec2 operator+(const Vec2 &o) const { return Vec2(x + o.x, y + o.y); }
    constexpr Vec2 operator-(const Vec2 &o) const { return Vec2(x - o.x, y - o.y); }
    constexpr Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 &operator+=(const Vec2 &o)
    {
      x += o.x;
      y += o.y;
      return *this;
    }
    /* Exact comparison without tolerance; a vector holding NaN is unequal even to itself. */
    constexpr bool operator==(const Vec2 &o) const { return x == o.x && y == o.y; }

    constexpr float Dot(const Vec2 &o) const { return x * o.x + y * o.y; }
    constexpr float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }
    Vec2 &Normalize()
    {
      float length = Length();
      /* The zero vector stays zero instead of becoming NaN; (3, 4) has length 5 and becomes (0.6,
         0.8). */
      if (length != 0.0f)
      {
        x /= length;
        y /= length;
      }
      return *this;
    }
  };

  constexpr Vec2 operator*(float s, const Vec2 &v) { return v * s; }
}
