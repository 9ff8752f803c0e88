#include "physicslib/BroadPhase.h"

#include "physicslib/Circle.h"
#include "physicslib/CollisionGroups.h"
#include "physicslib/PhysicsBody.h"
#include "physicslib/Rectangle.h"

#include <algorithm>
#include <cmath>

namespace VantorFizz
{
  namespace
  {
    // A circle touches a box whenever its centre lies within the box grown by
    // the radius along the box's own axes: near a turned box's corner that
    // reaches radius * sqrt(2) along a world axis, so circles get that reach.
    constexpr float CircleReach = 1.41422f;
    // Bounds are widened by far more than the rounding of the contact tests,
    // so a pair that those tests call touching is never cut here.
    constexpr float RelativeMargin = 1e-4f;
    constexpr float AbsoluteMargin = 1e-4f;
    // Past this many element moves the insertion sort of the kept order gives
    // way to a full sort (a level load, a mass teleport).
    constexpr std::uint32_t InsertionMovesPerBody = 8;
  }

  bool BroadPhase::ComputeBounds(const PhysicsBody &body, Bounds &bounds)
  {
    float halfX = 0.0f;
    float halfY = 0.0f;
    const Vec3 &p = body.m_position;
    if (body.GetShapeType() == SHAPE_CIRCLE)
    {
      float reach = std::fabs(static_cast<const Circle &>(*body.m_shape).GetRadius()) * CircleReach;
      halfX = reach;
      halfY = reach;
    }
    else if (body.GetShapeType() == SHAPE_RECTANGLE)
    {
      const Rectangle &box = static_cast<const Rectangle &>(*body.m_shape);
      float w = box.GetWidth();
      float h = box.GetHeight();
      // Zero extents leave zero face normals and mixed signs turn the faces
      // inside out; neither bounds what the contact tests accept.
      if (!((w > 0.0f && h > 0.0f) || (w < 0.0f && h < 0.0f)))
        return false;
      float c = std::fabs(body.GetRotation().m_cos);
      float s = std::fabs(body.GetRotation().m_sin);
      float halfW = std::fabs(w) * 0.5f;
      float halfH = std::fabs(h) * 0.5f;
      halfX = c * halfW + s * halfH;
      halfY = s * halfW + c * halfH;
    }
    else
      return false;

    float margin = AbsoluteMargin + RelativeMargin * (std::fabs(p.x) + std::fabs(p.y) + halfX + halfY);
    bounds.m_minX = p.x - halfX - margin;
    bounds.m_maxX = p.x + halfX + margin;
    bounds.m_minY = p.y - halfY - margin;
    bounds.m_maxY = p.y + halfY + margin;
    return std::isfinite(bounds.m_minX) && std::isfinite(bounds.m_maxX) && std::isfinite(bounds.m_minY) &&
           std::isfinite(bounds.m_maxY);
  }

  void BroadPhase::SortByMinX()
  {
    auto key = [this](std::uint32_t i) { return m_bounds[i].m_minX; };
    std::uint32_t budget = static_cast<std::uint32_t>(m_order.size()) * InsertionMovesPerBody;
    std::uint32_t moves = 0;
    for (std::size_t i = 1; i < m_order.size(); ++i)
    {
      std::uint32_t item = m_order[i];
      float k = key(item);
      std::size_t j = i;
      while (j > 0 && key(m_order[j - 1]) > k)
      {
        m_order[j] = m_order[j - 1];
        --j;
        if (++moves > budget)
        {
          m_order[j] = item;
          std::sort(m_order.begin(), m_order.end(),
                    [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
          return;
        }
      }
      m_order[j] = item;
    }
  }

  void BroadPhase::FindPairs(const PhysicsBody *bodies, std::uint32_t count, std::vector<Pair> &pairs)
  {
    pairs.clear();
    m_found.clear();
    m_unbounded.clear();
    m_bounds.resize(count);

    // The kept order is reused while it still names every slot once; bodies
    // came or went otherwise, and it starts again from slot order.
    bool keepOrder = true;
    std::uint32_t bounded = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
      if (ComputeBounds(bodies[i], m_bounds[i]))
        ++bounded;
      else
      {
        m_bounds[i].m_minX = NAN;
        m_unbounded.push_back(i);
      }
    }
    if (m_order.size() != bounded)
      keepOrder = false;
    else
      for (std::uint32_t i : m_order)
        if (i >= count || std::isnan(m_bounds[i].m_minX))
        {
          keepOrder = false;
          break;
        }
    if (!keepOrder)
    {
      m_order.clear();
      for (std::uint32_t i = 0; i < count; ++i)
        if (!std::isnan(m_bounds[i].m_minX))
          m_order.push_back(i);
    }
    SortByMinX();

    auto consider = [&](std::uint32_t i, std::uint32_t j) {
      if (GetCollisionResponse(bodies[i].m_collisionGroup, bodies[j].m_collisionGroup) == RESPONSE_IGNORE)
        return;
      m_found.push_back(i < j ? Pair{i, j} : Pair{j, i});
    };

    for (std::size_t a = 0; a < m_order.size(); ++a)
    {
      std::uint32_t i = m_order[a];
      const Bounds &bi = m_bounds[i];
      for (std::size_t b = a + 1; b < m_order.size(); ++b)
      {
        std::uint32_t j = m_order[b];
        const Bounds &bj = m_bounds[j];
        if (bj.m_minX > bi.m_maxX)
          break;
        if (bj.m_minY > bi.m_maxY || bi.m_minY > bj.m_maxY)
          continue;
        consider(i, j);
      }
    }
    for (std::size_t a = 0; a < m_unbounded.size(); ++a)
    {
      std::uint32_t u = m_unbounded[a];
      for (std::uint32_t i = 0; i < count; ++i)
        if (i != u && !(std::isnan(m_bounds[i].m_minX) && i < u))
          consider(u, i);
    }

    EmitInPoolOrder(count, pairs);
  }

  // A counting sort on the first index, then each (short) run sorted on the
  // second: the order of the full pair walk.
  void BroadPhase::EmitInPoolOrder(std::uint32_t count, std::vector<Pair> &pairs)
  {
    m_bucketStart.assign(count + 1, 0);
    for (const Pair &pair : m_found)
      ++m_bucketStart[pair.m_first + 1];
    for (std::uint32_t i = 0; i < count; ++i)
      m_bucketStart[i + 1] += m_bucketStart[i];

    m_bucketed.resize(m_found.size());
    for (const Pair &pair : m_found)
      m_bucketed[m_bucketStart[pair.m_first]++] = pair.m_second;
    // m_bucketStart[i] now holds the end of bucket i, the start of bucket i + 1.

    pairs.resize(m_found.size());
    std::uint32_t start = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
      std::uint32_t end = m_bucketStart[i];
      if (end - start > 1)
        std::sort(m_bucketed.begin() + start, m_bucketed.begin() + end);
      for (std::uint32_t k = start; k < end; ++k)
        pairs[k] = Pair{i, m_bucketed[k]};
      start = end;
    }
  }
}
