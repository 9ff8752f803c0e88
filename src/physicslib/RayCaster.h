/*
 * Finds where a ray meets circles and boxes: Begin clears the previous result and sets a unit
 * direction, then each test passes its hits to Consider, which keeps the one closest to the
 * origin.
 */
#pragma once

#include "engine/math/Vec3.h"
#include "physicslib/RayCastRecord.h"

namespace VantorFizz
{
  using Framework::Vec3;
  struct PhysicsBody;

  // The state of one cast, in physics units: the nearest body hit so far and
  // where.
  class RayCaster
  {
  public:
    void Begin(const Vec3 &origin, const Vec3 &direction, RayCastRecord &record);

    bool TestCircle(const PhysicsBody &body);
    bool TestRectangle(const PhysicsBody &body);

    const Vec3 &GetOrigin() const { return m_origin; }
    const Vec3 &GetDirection() const { return m_direction; }
    const PhysicsBody *GetNearestBody() const { return m_nearestBody; }
    const Vec3 &GetNearestPoint() const { return m_nearestPoint; }
    // Holds the largest float after Begin until some test reports a hit.
    float GetNearestDistanceSquared() const { return m_nearestDistanceSquared; }

  private:
    void Consider(const PhysicsBody &body, const Vec3 &hit);

    Vec3 m_origin;
    Vec3 m_direction;
    RayCastRecord *m_record = nullptr;
    const PhysicsBody *m_nearestBody = nullptr;
    Vec3 m_nearestPoint;
    float m_nearestDistanceSquared = 0.0f;
  };
}
