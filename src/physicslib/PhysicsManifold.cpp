#include "physicslib/PhysicsManifold.h"

#include "physicslib/PhysicsBody.h"

#include <algorithm>

namespace VantorFizz
{
  namespace
  {
    [[gnu::always_inline]] inline float CrossZ(const Vec3 &a, const Vec3 &b) { return a.x * b.y - a.y * b.x; }

    // omega x r for omega = (0, 0, w).
    [[gnu::always_inline]] inline Vec3 AngularVelocityAt(float w, const Vec3 &r)
    {
      return Vec3(-w * r.y, w * r.x, 0.0f);
    }

    [[gnu::always_inline]] inline void ReceiveImpulse(PhysicsBody &body, const Vec3 &impulse, const Vec3 &r)
    {
      body.m_velocity += impulse * body.m_inverseMass;
      body.m_angularVelocity += CrossZ(r, impulse) * body.m_inverseInertia;
    }

    [[gnu::always_inline]] inline Vec3 RelativeVelocity(const PhysicsBody &a, const PhysicsBody &b, const Vec3 &rA,
                                                         const Vec3 &rB)
    {
      return b.m_velocity + AngularVelocityAt(b.m_angularVelocity, rB) - a.m_velocity -
             AngularVelocityAt(a.m_angularVelocity, rA);
    }
  }

  PhysicsManifold::PhysicsManifold(PhysicsBody *a, PhysicsBody *b) : m_bodyA(a), m_bodyB(b)
  {
    m_restitution = std::min(a->m_material.m_restitution, b->m_material.m_restitution);
    m_secondFriction = std::min(a->m_material.m_secondFriction, b->m_material.m_secondFriction);
    m_firstFriction = std::min(a->m_material.m_firstFriction, b->m_material.m_firstFriction);
  }

  void PhysicsManifold::PrepareSolve()
  {
    const PhysicsBody &a = *m_bodyA;
    const PhysicsBody &b = *m_bodyB;
    for (unsigned k = 0; k < m_contactCount; ++k)
    {
      SolverPoint &point = m_solver[k];
      point.m_rA = m_contacts[k] - a.m_position;
      point.m_rB = m_contacts[k] - b.m_position;
      float rAn = CrossZ(point.m_rA, m_normal);
      float rBn = CrossZ(point.m_rB, m_normal);
      point.m_kn =
        a.m_inverseMass + b.m_inverseMass + rAn * rAn * a.m_inverseInertia + rBn * rBn * b.m_inverseInertia;
    }
    m_prepared = true;
  }

  void PhysicsManifold::ApplyImpulse()
  {
    PhysicsBody &a = *m_bodyA;
    PhysicsBody &b = *m_bodyB;
    if ((a.IsStatic() && b.IsStatic()) || m_contactCount == 0)
      return;
    if (!m_prepared)
      PrepareSolve();

    float restitution = std::min(m_restitution, MaxRestitution);
    for (unsigned k = 0; k < m_contactCount; ++k)
    {
      const Vec3 &rA = m_solver[k].m_rA;
      const Vec3 &rB = m_solver[k].m_rB;
      float kn = m_solver[k].m_kn;
      Vec3 rv = RelativeVelocity(a, b, rA, rB);
      float vn = rv.Dot(m_normal);
      // Only bodies of negative mass could cancel to zero; no impulse then.
      if (kn == 0.0f)
        continue;

      float j = -(1.0f + 0.5f * restitution) * vn / kn;
      float old = m_accumulatedImpulse[k];
      m_accumulatedImpulse[k] = std::max(old + j, 0.0f);
      float applied = m_accumulatedImpulse[k] - old;

      Vec3 impulse = m_normal * applied;
      impulse.z = 0.0f;
      ReceiveImpulse(a, -impulse, rA);
      ReceiveImpulse(b, impulse, rB);

      // Friction along the sliding direction, scaled by both bodies' friction
      // scales and not limited by the normal impulse. Bodies start with scale
      // 0, so most pairs have none.
      if (a.m_frictionScale * b.m_frictionScale == 0.0f)
        continue;
      rv = RelativeVelocity(a, b, rA, rB);
      Vec3 tangent = rv - m_normal * rv.Dot(m_normal);
      tangent.Normalize();
      // Sized by the effective mass along the tangent: sized by the normal's,
      // the impulse overshoots wherever the contact lies far from the centre
      // along the normal, and grows with every iteration.
      float rAt = CrossZ(rA, tangent);
      float rBt = CrossZ(rB, tangent);
      float kt = a.m_inverseMass + b.m_inverseMass + rAt * rAt * a.m_inverseInertia + rBt * rBt * b.m_inverseInertia;
      float jt = kt != 0.0f ? rv.Dot(-tangent) / kt : 0.0f;
      Vec3 frictionImpulse = tangent * jt * a.m_frictionScale * b.m_frictionScale;
      frictionImpulse.z = 0.0f;
      ReceiveImpulse(a, -frictionImpulse, rA);
      ReceiveImpulse(b, frictionImpulse, rB);
    }
  }

  void PhysicsManifold::PositionalCorrection()
  {
    PhysicsBody &a = *m_bodyA;
    PhysicsBody &b = *m_bodyB;
    // Only a dynamic body against a static one is pushed apart.
    if (a.IsStatic() == b.IsStatic())
      return;

    Vec3 correction = m_normal * m_penetration;
    correction.z = 0.0f;
    // A body at rest on a static one stops a slow spin here, so that resting
    // boxes settle instead of creeping round.
    auto settle = [](PhysicsBody &body) {
      if (body.m_angularVelocity > -0.5f && body.m_angularVelocity < 0.5f)
        body.m_angularVelocity = 0.0f;
    };
    if (!a.IsStatic())
    {
      a.m_position -= correction * 0.5f;
      settle(a);
    }
    if (!b.IsStatic())
    {
      b.m_position += correction * 0.5f;
      settle(b);
    }
  }
}
