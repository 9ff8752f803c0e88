#pragma once

#include "engine/math/Vec3.h"

namespace VantorFizz
{
  using Framework::Vec3;
  struct PhysicsBody;

  // The contact of two bodies in one step, handed to the collision callback.
  // It lives only until the step ends.
  struct PhysicsManifold
  {
    static constexpr unsigned MaxContacts = 2;
    // Restitution above 1 makes the iterated impulse overshoot further on
    // each pass, so the ten passes end with the pair still closing ("Bounce"
    // against "Bounce" passed straight through). At 1 and below every pass
    // shrinks the closing speed, so the cap keeps every other material pair
    // as it was.
    static constexpr float MaxRestitution = 1.0f;

    PhysicsManifold() = default;
    // Mixes the materials of the pair: each coefficient is the smaller one.
    PhysicsManifold(PhysicsBody *a, PhysicsBody *b);

    // Caches what the iterations of one step share: positions and masses do
    // not change while the impulses are solved. Called before the first
    // ApplyImpulse of a step.
    void PrepareSolve();
    // One solver iteration over this manifold's contact points.
    void ApplyImpulse();
    // Pushes a dynamic body out of a static one, once per step.
    void PositionalCorrection();

    PhysicsBody *m_bodyA = nullptr; // the body in the earlier pool slot
    PhysicsBody *m_bodyB = nullptr;
    Vec3 m_normal;                  // unit, from A towards B
    Vec3 m_contacts[MaxContacts];   // world positions, physics units
    float m_penetration = 0.0f;
    float m_restitution = 0.0f;
    float m_secondFriction = 0.0f;
    float m_firstFriction = 0.0f;
    unsigned m_contactCount = 0;
    float m_accumulatedImpulse[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The pair's entry of the collision matrix, read when the pair was found.
    int m_response = 0;

    // Per contact, set by PrepareSolve: offsets from the two centres and the
    // effective mass terms along the normal.
    struct SolverPoint
    {
      Vec3 m_rA, m_rB;
      float m_kn;
    };
    SolverPoint m_solver[MaxContacts];
    bool m_prepared = false;
  };
}
