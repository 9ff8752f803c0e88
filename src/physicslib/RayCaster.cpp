#include "physicslib/RayCaster.h"

#include "physicslib/Circle.h"
#include "physicslib/PhysicsBody.h"
#include "physicslib/Rectangle.h"

#include <cmath>
#include <limits>

namespace VantorFizz
{
  void RayCaster::Begin(const Vec3 &origin, const Vec3 &direction, RayCastRecord &record)
  {
    m_origin = origin;
    m_direction = direction;
    m_direction.Normalize();
    m_record = &record;
    m_nearestBody = nullptr;
    m_nearestPoint = Vec3();
    m_nearestDistanceSquared = std::numeric_limits<float>::max();
  }

  void RayCaster::Consider(const PhysicsBody &body, const Vec3 &hit)
  {
    float distanceSquared = (hit - m_origin).LengthSquared();
    if (distanceSquared < m_nearestDistanceSquared)
    {
      m_nearestDistanceSquared = distanceSquared;
      m_nearestBody = &body;
      m_nearestPoint = hit;
    }
  }

  // The ray is a line here apart from the quick rejection of a ray that starts
  // beside the circle and points away, so a hit may lie behind the origin.
  bool RayCaster::TestCircle(const PhysicsBody &body)
  {
    const Vec3 &o = m_origin;
    const Vec3 &d = m_direction;
    const Vec3 &p = body.m_position;
    float r = static_cast<const Circle &>(*body.m_shape).GetRadius();

    if ((o.x > p.x + r && d.x > 0.0f) || (o.x < p.x - r && d.x < 0.0f) || (o.y > p.y + r && d.y > 0.0f) ||
        (o.y < p.y - r && d.y < 0.0f))
      return false;

    Vec3 l = p - o;
    l.z = 0.0f;
    Vec3 closest = o + d * l.Dot(d);
    float q = (closest - p).LengthSquared();
    if (q > r * r)
      return false;

    Consider(body, closest - d * std::sqrt(r * r - q));
    return true;
  }

  bool RayCaster::TestRectangle(const PhysicsBody &body)
  {
    const Rectangle &box = static_cast<const Rectangle &>(*body.m_shape);
    const Rotation &rotation = body.GetRotation();
    const Vec3 &o = m_origin;
    const Vec3 &d = m_direction;
    unsigned count = box.GetVertexCount();
    bool hit = false;

    for (unsigned i = 0; i < count; ++i)
    {
      Vec3 a = rotation.Apply(box.GetVertex(i)) + body.m_position;
      Vec3 b = rotation.Apply(box.GetVertex((i + 1) % count)) + body.m_position;
      Vec3 e = b - a;

      // The face lies wholly on the side the ray points away from.
      if ((o.x > a.x && d.x > 0.0f && o.x > b.x) || (a.x > o.x && d.x < 0.0f && b.x > o.x) ||
          (a.y > o.y && d.y < 0.0f && b.y > o.y) || (o.y > a.y && d.y > 0.0f && o.y > b.y))
        continue;

      // A ray parallel to the face never crosses it.
      float den = d.x * e.y - d.y * e.x;
      if (den == 0.0f)
        continue;
      float t = ((a.x - o.x) * d.y + (o.y - a.y) * d.x) / den;
      if (!(t > 0.0f && t < 1.0f))
        continue;

      Vec3 point = a + e * t;
      point.z = 0.0f;
      Consider(body, point);
      hit = true;
    }
    return hit;
  }
}
