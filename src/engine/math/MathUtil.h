/*
 * Generic comparison helpers, and the distance from a 2D point to a segment.
 */
#pragma once

#include "engine/math/Vec2.h"

namespace Framework
{
  template <typename T>
  constexpr T Clamp(T value, T low, T high)
  {
    return value < low ? low : (value > high ? high : value);
  }

  template <typename T>
  constexpr T Max(T a, T b)
  {
    return a > b ? a : b;
  }

  template <typename T>
  constexpr T Min(T a, T b)
  {
    return a < b ? a : b;
  }

  inline float DistancePointToSegment(const Vec2 &start, const Vec2 &end, const Vec2 &point)
  {
    Vec2 d = end - start;
    Vec2 v = point - start;
    /* Unnormalised projection: for (0,0)-(4,0) and point (1,3) it is 4 of 16, so the foot lies at
       0.25. */
    float along = v.Dot(d);
    /* A zero-length segment also ends here, which keeps the division below from dividing by zero. */
    if (along <= 0.0f)
      return v.Length();
    float lengthSquared = d.Dot(d);
    if (along >= lengthSquared)
      return (point - end).Length();
    return (point - (start + d * (along / lengthSquared))).Length();
  }
}
