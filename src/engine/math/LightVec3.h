#pragma once

namespace Framework
{
  // A point light's attenuation: constant, linear and quadratic terms.
  struct LightVec3
  {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr LightVec3() = default;
    constexpr LightVec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    constexpr bool operator==(const LightVec3 &o) const { return x == o.x && y == o.y && z == o.z; }
  };
}
