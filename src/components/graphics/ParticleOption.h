#pragma once

#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"

namespace Framework
{
  // A particle property's bounds: its start value is drawn between the start
  // bounds, its end value between the end bounds.
  template <typename T>
  struct ParticleOption
  {
    T m_startMin{};
    T m_startMax{};
    T m_endMin{};
    T m_endMax{};

    // The bounds in the order above (0..3), for code that treats them alike.
    T &Bound(int i) { return i <= 0 ? m_startMin : i == 1 ? m_startMax : i == 2 ? m_endMin : m_endMax; }
    const T &Bound(int i) const { return const_cast<ParticleOption *>(this)->Bound(i); }
  };

  // Only a range (life, rate, amount).
  template <typename T>
  struct ParticleOptionShort
  {
    T m_startMin{};
    T m_startMax{};
  };

  // Ease kinds: 1 linear, 2 ease-in, 3 ease-out; the share b of the way from
  // start to end at time t (0..1). False for any other kind: the property
  // then keeps its current value.
  inline bool EaseShare(int kind, float t, float &b)
  {
    switch (kind)
    {
    case 1:
      b = t;
      return true;
    case 2:
      b = t * t;
      return true;
    case 3:
      b = (2.0f - t) * t;
      return true;
    default:
      return false;
    }
  }
}
