#pragma once

#include "physicslib/PhysicsManifold.h"

#include <cstdint>
#include <vector>

namespace VantorFizz
{
  struct PhysicsBody;

  // Runs the impulse iterations of one step four manifolds at a time, with
  // exactly the arithmetic of PhysicsManifold::ApplyImpulse in each lane.
  //
  // The iterations are order dependent only through the bodies: a manifold
  // reads and writes nothing but its own two bodies and itself. So the list
  // is cut into waves, each manifold going to the first wave after every
  // earlier manifold that shares one of its bodies; manifolds of one wave
  // share no body and may run side by side. Every body then sees the same
  // updates in the same order as in the plain walk, and every result keeps
  // its bits.
  //
  // A static body is not a link between waves: with no mass its velocity
  // takes every impulse as a zero and keeps its bits, so the floor under a
  // row of boxes does not line them all up one behind the other. Each lane
  // checks that this held; where it did not (a signed zero turned, an
  // impulse that overflowed), the step's impulses are solved again by the
  // plain walk.
  class ContactSolver
  {
  public:
    // `bodies` is the pool's contiguous array of `count` bodies; every
    // manifold names two of them. Only manifolds that resolve and hold at
    // least one dynamic body take part, as in the plain walk.
    void Solve(std::vector<PhysicsManifold> &manifolds, PhysicsBody *bodies, std::uint32_t count, int iterations);

    static constexpr unsigned Lanes = 4; // one SSE register of floats

  private:
    // One lane per manifold, structure of arrays.
    struct alignas(16) Batch
    {
      std::int32_t m_bodyA[Lanes];
      std::int32_t m_bodyB[Lanes];
      // Where each lane's bodies are written back: a static body's lane
      // writes to the scratch slot, since several lanes may read it at once.
      std::int32_t m_storeA[Lanes];
      std::int32_t m_storeB[Lanes];
      std::uint32_t m_staticA[Lanes]; // all ones where the body is static
      std::uint32_t m_staticB[Lanes];
      float m_normalX[Lanes], m_normalY[Lanes], m_normalZ[Lanes];
      float m_bounce[Lanes]; // -(1 + restitution / 2)
      float m_inverseMassA[Lanes], m_inverseInertiaA[Lanes];
      float m_inverseMassB[Lanes], m_inverseInertiaB[Lanes];
      float m_frictionA[Lanes], m_frictionB[Lanes];
      std::uint32_t m_frictionOn[Lanes]; // all ones when the friction scales' product is not 0
      struct Point
      {
        float m_rAx[Lanes], m_rAy[Lanes], m_rBx[Lanes], m_rBy[Lanes];
        float m_kn[Lanes];
        std::uint32_t m_active[Lanes]; // all ones for a contact point with kn != 0
        float m_impulse[Lanes];
      } m_points[PhysicsManifold::MaxContacts];
      PhysicsManifold *m_manifold[Lanes];
    };

    // Velocity and angular velocity of one body, one load per lane.
    struct alignas(16) Velocity
    {
      float m_x, m_y, m_z, m_w;
    };

    void Schedule(std::vector<PhysicsManifold> &manifolds, PhysicsBody *bodies, std::uint32_t count);
    void FillLane(Batch &batch, unsigned lane, PhysicsManifold &m, PhysicsBody *bodies);
    void SolveBatch(Batch &batch);

    std::vector<Velocity> m_velocities; // per pool slot, and one scratch slot for empty lanes
    std::vector<Batch> m_batches;       // wave after wave
    std::vector<std::uint32_t> m_ready; // per body, the first wave it is free
    std::vector<std::uint32_t> m_wave;  // per taking-part manifold
    std::vector<std::uint32_t> m_taking;
    std::vector<std::uint32_t> m_waveStart;
    std::vector<std::uint32_t> m_ordered;
    bool m_staticChanged = false;
    std::int32_t m_scratch = 0; // the slot after the last body
  };
}
