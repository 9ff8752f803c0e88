#pragma once

namespace Framework
{
  // Four floats, mostly colours (reflected as R, G, B, A).
  struct Vec4
  {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    constexpr Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
    constexpr Vec4 operator+(const Vec4 &o) const { return Vec4(x + o.x, y + o.y, z + o.z, w + o.w); }
    constexpr bool operator==(const Vec4 &o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  };

  // A light's colour: red, green, blue and intensity; copied like a Vec4.
  struct LightColor
  {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr LightColor() = default;
    constexpr LightColor(float ar, float ag, float ab, float aa) : r(ar), g(ag), b(ab), a(aa) {}
    constexpr bool operator==(const LightColor &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  };
}
