/*
 * Solves the contacts that call for a response by applying impulses to body velocities, four
 * contacts at a time in SSE lanes. Solve has Schedule sort the manifolds into waves in which no
 * moving body appears twice, and FillLane copies each manifold into a lane of a batch. SolveBatch
 * then runs over the batches once per iteration, working on a private copy of the velocities, and
 * bodies and manifolds are written only after the last pass. The arithmetic keeps the scalar
 * solver's order and rounding. If a static body's velocity would change, the batched result is
 * dropped and the manifolds are solved one by one.
 */
#include "physicslib/ContactSolver.h"

#include "physicslib/CollisionGroups.h"
#include "physicslib/PhysicsBody.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace VantorFizz
{
  namespace
  {
    // Each helper is one instruction with the rounding of its scalar twin,
    // so a lane computes exactly what PhysicsManifold::ApplyImpulse does.
    inline __m128 Add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
    inline __m128 Sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
    inline __m128 Mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
    inline __m128 Div(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
    // Flips the sign bit, so +0 becomes -0 as with scalar negation; subtracting from zero would
    // give +0.
    inline __m128 Neg(__m128 a) { return _mm_xor_ps(a, _mm_set1_ps(-0.0f)); }
    // mask ? a : b, lane by lane.
    inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
    // The words must be all ones or all zeros for Select to work, and the aligned load needs a
    // 16-byte aligned address.
    inline __m128 LoadMask(const std::uint32_t *bits) { return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i *>(bits))); }

    // One register per velocity component; lane n of all four registers belongs to the same body.
    struct LaneBodies
    {
      __m128 m_vx, m_vy, m_vz, m_w;
    };

    // B.velocity + wB x rB - A.velocity - wA x rA, in the scalar order.
    inline void RelativeVelocity(const LaneBodies &a, const LaneBodies &b, __m128 rAx, __m128 rAy, __m128 rBx,
                                 __m128 rBy, __m128 &x, __m128 &y, __m128 &z)
    {
      __m128 zero = _mm_setzero_ps();
      x = Sub(Sub(Add(b.m_vx, Mul(Neg(b.m_w), rBy)), a.m_vx), Mul(Neg(a.m_w), rAy));
      y = Sub(Sub(Add(b.m_vy, Mul(b.m_w, rBx)), a.m_vy), Mul(a.m_w, rAx));
      // Adding the cross product's zero z part is not idle: it turns a velocity of -0 into +0.
      z = Sub(Sub(Add(b.m_vz, zero), a.m_vz), zero);
    }

    inline __m128 Dot(__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz)
    {
      // The sum runs strictly from left to right, since float addition gives different rounding in
      // another order.
      return Add(Add(Mul(ax, bx), Mul(ay, by)), Mul(az, bz));
    }

    // A receives -P at rA and B receives P at rB, P = (px, py, 0), in the lanes of `mask`.
    inline void Exchange(LaneBodies &a, LaneBodies &b, __m128 px, __m128 py, __m128 rAx, __m128 rAy, __m128 rBx,
                         __m128 rBy, __m128 inverseMassA, __m128 inverseInertiaA, __m128 inverseMassB,
                         __m128 inverseInertiaB, __m128 mask)
    {
      __m128 zero = _mm_setzero_ps();
      // The z part of -P is -0, and adding that leaves A's z velocity bit for bit as it was,
      // whereas B's +0 can turn a -0 into +0.
      __m128 minusZero = _mm_set1_ps(-0.0f);
      __m128 nx = Neg(px);
      __m128 ny = Neg(py);
      a.m_vx = Select(mask, Add(a.m_vx, Mul(nx, inverseMassA)), a.m_vx);
      a.m_vy = Select(mask, Add(a.m_vy, Mul(ny, inverseMassA)), a.m_vy);
      a.m_vz = Select(mask, Add(a.m_vz, Mul(minusZero, inverseMassA)), a.m_vz);
      a.m_w = Select(mask, Add(a.m_w, Mul(Sub(Mul(rAx, ny), Mul(rAy, nx)), inverseInertiaA)), a.m_w);
      b.m_vx = Select(mask, Add(b.m_vx, Mul(px, inverseMassB)), b.m_vx);
      b.m_vy = Select(mask, Add(b.m_vy, Mul(py, inverseMassB)), b.m_vy);
      b.m_vz = Select(mask, Add(b.m_vz, Mul(zero, inverseMassB)), b.m_vz);
      b.m_w = Select(mask, Add(b.m_w, Mul(Sub(Mul(rBx, py), Mul(rBy, px)), inverseInertiaB)), b.m_w);
    }
  }

  // Copies what SolveBatch needs from one manifold and its two bodies into a lane. Both bodies
  // must lie in the array at `bodies`, because their indices come from pointer subtraction.
  void ContactSolver::FillLane(Batch &batch, unsigned lane, PhysicsManifold &m, PhysicsBody *bodies)
  {
    const PhysicsBody &a = *m.m_bodyA;
    const PhysicsBody &b = *m.m_bodyB;
    // Has to come before the solver terms are read in the loop below.
    m.PrepareSolve();
    batch.m_bodyA[lane] = static_cast<std::int32_t>(m.m_bodyA - bodies);
    batch.m_bodyB[lane] = static_cast<std::int32_t>(m.m_bodyB - bodies);
    // A static body may sit in several lanes of a batch, so its result goes to the scratch slot
    // and its own slot is never overwritten.
    batch.m_storeA[lane] = a.IsStatic() ? m_scratch : batch.m_bodyA[lane];
    batch.m_storeB[lane] = b.IsStatic() ? m_scratch : batch.m_bodyB[lane];
    batch.m_staticA[lane] = a.IsStatic() ? ~0u : 0u;
    batch.m_staticB[lane] = b.IsStatic() ? ~0u : 0u;
    batch.m_normalX[lane] = m.m_normal.x;
    batch.m_normalY[lane] = m.m_normal.y;
    batch.m_normalZ[lane] = m.m_normal.z;
    float restitution = std::min(m.m_restitution, PhysicsManifold::MaxRestitution);
    // A restitution of 0.4 gives -1.2; with an approach speed vn of -5 and m_kn of 2 the impulse
    // becomes -1.2 * -5 / 2 = 3.
    batch.m_bounce[lane] = -(1.0f + 0.5f * restitution);
    batch.m_inverseMassA[lane] = a.m_inverseMass;
    batch.m_inverseInertiaA[lane] = a.m_inverseInertia;
    batch.m_inverseMassB[lane] = b.m_inverseMass;
    batch.m_inverseInertiaB[lane] = b.m_inverseInertia;
    batch.m_frictionA[lane] = a.m_frictionScale;
    batch.m_frictionB[lane] = b.m_frictionScale;
    batch.m_frictionOn[lane] = (a.m_frictionScale * b.m_frictionScale == 0.0f) ? 0u : ~0u;
    for (unsigned k = 0; k < PhysicsManifold::MaxContacts; ++k)
    {
      Batch::Point &point = batch.m_points[k];
      bool used = k < m.m_contactCount;
      const PhysicsManifold::SolverPoint &solver = m.m_solver[k];
      point.m_rAx[lane] = used ? solver.m_rA.x : 0.0f;
      point.m_rAy[lane] = used ? solver.m_rA.y : 0.0f;
      point.m_rBx[lane] = used ? solver.m_rB.x : 0.0f;
      point.m_rBy[lane] = used ? solver.m_rB.y : 0.0f;
      // SolveBatch divides in all lanes, used or not; the 1 avoids 0 / 0 in an unused one.
      point.m_kn[lane] = used ? solver.m_kn : 1.0f;
      // A used point whose m_kn is 0 has no valid quotient, so it is masked out and its impulse
      // stays as loaded.
      point.m_active[lane] = (used && solver.m_kn != 0.0f) ? ~0u : 0u;
      point.m_impulse[lane] = used ? m.m_accumulatedImpulse[k] : 0.0f;
    }
    // The pointer is used again when Solve writes the impulses back, so the manifold list must not
    // reallocate in between.
    batch.m_manifold[lane] = &m;
  }

  // Gives each manifold the earliest wave after all earlier ones that share a non-static body with
  // it. Bodies (1,2), (3,4), (2,3), (5,6) get waves 0, 0, 1, 0. Manifolds sharing a moving body
  // thus keep their list order, and those within a wave can be solved side by side.
  void ContactSolver::Schedule(std::vector<PhysicsManifold> &manifolds, PhysicsBody *bodies, std::uint32_t count)
  {
    m_taking.clear();
    m_scratch = static_cast<std::int32_t>(count);
    for (std::uint32_t i = 0; i < manifolds.size(); ++i)
    {
      const PhysicsManifold &m = manifolds[i];
      if (m.m_response == RESPONSE_RESOLVE && m.m_contactCount > 0 &&
          !(m.m_bodyA->IsStatic() && m.m_bodyB->IsStatic()))
        m_taking.push_back(i);
    }

    // Holds, for each body, the first wave in which it is free again.
    m_ready.assign(count, 0);
    m_wave.resize(m_taking.size());
    std::uint32_t waves = 0;
    for (std::size_t t = 0; t < m_taking.size(); ++t)
    {
      const PhysicsManifold &m = manifolds[m_taking[t]];
      std::uint32_t a = static_cast<std::uint32_t>(m.m_bodyA - bodies);
      std::uint32_t b = static_cast<std::uint32_t>(m.m_bodyB - bodies);
      bool staticA = m.m_bodyA->IsStatic();
      bool staticB = m.m_bodyB->IsStatic();
      // Static bodies do not hold a manifold back, which is sound only while their velocity stays
      // constant; SolveBatch checks for that.
      std::uint32_t wave = std::max(staticA ? 0u : m_ready[a], staticB ? 0u : m_ready[b]);
      m_wave[t] = wave;
      if (!staticA)
        m_ready[a] = wave + 1;
      if (!staticB)
        m_ready[b] = wave + 1;
      waves = std::max(waves, wave + 1);
    }

    // Manifolds grouped by wave, each wave in list order.
    m_waveStart.assign(waves + 1, 0);
    for (std::uint32_t wave : m_wave)
      ++m_waveStart[wave + 1];
    for (std::uint32_t w = 0; w < waves; ++w)
      m_waveStart[w + 1] += m_waveStart[w];
    m_ordered.resize(m_taking.size());
    for (std::size_t t = 0; t < m_taking.size(); ++t)
      m_ordered[m_waveStart[m_wave[t]]++] = m_taking[t];
    // m_waveStart[w] is now the end of wave w.

    m_batches.clear();
    std::uint32_t start = 0;
    for (std::uint32_t w = 0; w < waves; ++w)
    {
      std::uint32_t end = m_waveStart[w];
      // A batch never spans two waves: a wave of five manifolds takes one full batch and one with
      // three empty lanes.
      for (std::uint32_t first = start; first < end; first += Lanes)
      {
        Batch &batch = m_batches.emplace_back();
        // Zeroed masks switch empty lanes off, and the null manifold pointer makes the write-back
        // skip them.
        std::memset(&batch, 0, sizeof batch);
        for (unsigned lane = 0; lane < Lanes; ++lane)
        {
          if (first + lane < end)
            FillLane(batch, lane, manifolds[m_ordered[first + lane]], bodies);
          else
          {
            // An empty lane works on the scratch slot and changes nothing.
            batch.m_bodyA[lane] = m_scratch;
            batch.m_bodyB[lane] = m_scratch;
            batch.m_storeA[lane] = m_scratch;
            batch.m_storeB[lane] = m_scratch;
            for (Batch::Point &point : batch.m_points)
              point.m_kn[lane] = 1.0f;
          }
        }
      }
      start = end;
    }
  }

  void ContactSolver::SolveBatch(Batch &batch)
  {
    Velocity *velocities = m_velocities.data();
    // Loads four bodies' velocities as rows and transposes them into one register per component;
    // scatter does the reverse.
    auto gather = [&](const std::int32_t *index, LaneBodies &lanes) {
      __m128 r0 = _mm_load_ps(&velocities[index[0]].m_x);
      __m128 r1 = _mm_load_ps(&velocities[index[1]].m_x);
      __m128 r2 = _mm_load_ps(&velocities[index[2]].m_x);
      __m128 r3 = _mm_load_ps(&velocities[index[3]].m_x);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      lanes = LaneBodies{r0, r1, r2, r3};
    };
    auto scatter = [&](const std::int32_t *index, const LaneBodies &lanes) {
      __m128 r0 = lanes.m_vx, r1 = lanes.m_vy, r2 = lanes.m_vz, r3 = lanes.m_w;
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      _mm_store_ps(&velocities[index[0]].m_x, r0);
      _mm_store_ps(&velocities[index[1]].m_x, r1);
      _mm_store_ps(&velocities[index[2]].m_x, r2);
      _mm_store_ps(&velocities[index[3]].m_x, r3);
    };

    LaneBodies a, b;
    gather(batch.m_bodyA, a);
    gather(batch.m_bodyB, b);

    const __m128 zero = _mm_setzero_ps();
    const __m128 nx = _mm_load_ps(batch.m_normalX);
    const __m128 ny = _mm_load_ps(batch.m_normalY);
    const __m128 nz = _mm_load_ps(batch.m_normalZ);
    const __m128 inverseMassA = _mm_load_ps(batch.m_inverseMassA);
    const __m128 inverseInertiaA = _mm_load_ps(batch.m_inverseInertiaA);
    const __m128 inverseMassB = _mm_load_ps(batch.m_inverseMassB);
    const __m128 inverseInertiaB = _mm_load_ps(batch.m_inverseInertiaB);
    const __m128 frictionOn = LoadMask(batch.m_frictionOn);

    // Points are solved in turn, and a and b carry the velocities over, so the second point sees
    // what the first one changed.
    for (Batch::Point &point : batch.m_points)
    {
      __m128 active = LoadMask(point.m_active);
      if (_mm_movemask_ps(active) == 0)
        continue;
      __m128 rAx = _mm_load_ps(point.m_rAx);
      __m128 rAy = _mm_load_ps(point.m_rAy);
      __m128 rBx = _mm_load_ps(point.m_rBx);
      __m128 rBy = _mm_load_ps(point.m_rBy);

      // The normal impulse, clamped so that the accumulated one stays >= 0.
      __m128 rvx, rvy, rvz;
      RelativeVelocity(a, b, rAx, rAy, rBx, rBy, rvx, rvy, rvz);
      __m128 vn = Dot(rvx, rvy, rvz, nx, ny, nz);
      __m128 j = Div(Mul(_mm_load_ps(batch.m_bounce), vn), _mm_load_ps(point.m_kn));
      __m128 old = _mm_load_ps(point.m_impulse);
      __m128 sum = Add(old, j);
      // max(sum, 0) as std::max gives it: sum itself unless it is below 0.
      __m128 accumulated = _mm_andnot_ps(_mm_cmplt_ps(sum, zero), sum);
      // Only the change of the accumulated impulse is applied. With old = 1 and j = -1.5 the sum
      // of -0.5 is clamped to 0, and -1 is applied, taking back just what was given before.
      __m128 applied = Sub(accumulated, old);
      _mm_store_ps(point.m_impulse, Select(active, accumulated, old));
      Exchange(a, b, Mul(nx, applied), Mul(ny, applied), rAx, rAy, rBx, rBy, inverseMassA, inverseInertiaA,
               inverseMassB, inverseInertiaB, active);

      // Friction along the sliding direction.
      __m128 rubbing = _mm_and_ps(active, frictionOn);
      if (_mm_movemask_ps(rubbing) == 0)
        continue;
      // The normal impulse has changed the velocities, so the sliding direction has to be taken
      // from fresh ones.
      RelativeVelocity(a, b, rAx, rAy, rBx, rBy, rvx, rvy, rvz);
      __m128 along = Dot(rvx, rvy, rvz, nx, ny, nz);
      __m128 tx = Sub(rvx, Mul(nx, along));
      __m128 ty = Sub(rvy, Mul(ny, along));
      __m128 tz = Sub(rvz, Mul(nz, along));
      __m128 length = _mm_sqrt_ps(Dot(tx, ty, tz, tx, ty, tz));
      // Without sliding the tangent stays a zero vector instead of becoming 0 / 0, and the
      // friction impulse comes out as zero.
      __m128 hasLength = _mm_cmpneq_ps(length, zero);
      tx = Select(hasLength, Div(tx, length), tx);
      ty = Select(hasLength, Div(ty, length), ty);
      tz = Select(hasLength, Div(tz, length), tz);
      __m128 rAt = Sub(Mul(rAx, ty), Mul(rAy, tx));
      __m128 rBt = Sub(Mul(rBx, ty), Mul(rBy, tx));
      __m128 kt =
        Add(Add(Add(inverseMassA, inverseMassB), Mul(Mul(rAt, rAt), inverseInertiaA)), Mul(Mul(rBt, rBt), inverseInertiaB));
      // The impulse that would stop the sliding entirely, or zero where the divisor kt is 0.
      __m128 jt = Select(_mm_cmpneq_ps(kt, zero), Div(Dot(rvx, rvy, rvz, Neg(tx), Neg(ty), Neg(tz)), kt), zero);
      __m128 frictionA = _mm_load_ps(batch.m_frictionA);
      __m128 frictionB = _mm_load_ps(batch.m_frictionB);
      // Both friction scales shrink the stopping impulse: -4 with scales of 0.5 and 0.5 leaves -1.
      __m128 px = Mul(Mul(Mul(tx, jt), frictionA), frictionB);
      __m128 py = Mul(Mul(Mul(ty, jt), frictionA), frictionB);
      Exchange(a, b, px, py, rAx, rAy, rBx, rBy, inverseMassA, inverseInertiaA, inverseMassB, inverseInertiaB,
               rubbing);
    }

    // A static body's lane must have left its velocity as it found it.
    auto kept = [&](const std::int32_t *index, const std::uint32_t *isStatic, const LaneBodies &lanes) {
      LaneBodies before;
      gather(index, before);
      // Compares bits rather than float values, so that +0 against -0 counts as a change and an
      // unchanged NaN does not.
      __m128i same = _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi32(_mm_castps_si128(lanes.m_vx), _mm_castps_si128(before.m_vx)),
                      _mm_cmpeq_epi32(_mm_castps_si128(lanes.m_vy), _mm_castps_si128(before.m_vy))),
        _mm_and_si128(_mm_cmpeq_epi32(_mm_castps_si128(lanes.m_vz), _mm_castps_si128(before.m_vz)),
                      _mm_cmpeq_epi32(_mm_castps_si128(lanes.m_w), _mm_castps_si128(before.m_w))));
      // Changed lanes count only where the body is static; moving bodies are expected to differ.
      __m128i changed = _mm_andnot_si128(same, _mm_load_si128(reinterpret_cast<const __m128i *>(isStatic)));
      return _mm_movemask_epi8(changed) == 0;
    };
    if (!kept(batch.m_bodyA, batch.m_staticA, a) || !kept(batch.m_bodyB, batch.m_staticB, b))
      m_staticChanged = true;

    scatter(batch.m_storeA, a);
    scatter(batch.m_storeB, b);
  }

  // Runs the batched passes on a copy of the velocities, then either writes everything back or, if
  // a static body changed, starts over with the scalar path.
  void ContactSolver::Solve(std::vector<PhysicsManifold> &manifolds, PhysicsBody *bodies, std::uint32_t count,
                            int iterations)
  {
    if (manifolds.empty() || count == 0)
      return;
    Schedule(manifolds, bodies, count);
    if (m_batches.empty())
      return;

    // The extra slot at the end is the scratch slot for static results and empty lanes. Its
    // contents may change, but the masks keep them from reaching a body.
    m_velocities.resize(count + 1);
    for (std::uint32_t i = 0; i < count; ++i)
    {
      const PhysicsBody &body = bodies[i];
      m_velocities[i] = Velocity{body.m_velocity.x, body.m_velocity.y, body.m_velocity.z, body.m_angularVelocity};
    }
    m_velocities[count] = Velocity{0.0f, 0.0f, 0.0f, 0.0f};

    m_staticChanged = false;
    // A changed static body stops further iterations; the current pass still runs to its end, on
    // velocities that are then discarded.
    for (int iteration = 0; iteration < iterations && !m_staticChanged; ++iteration)
      for (Batch &batch : m_batches)
        SolveBatch(batch);
    if (m_staticChanged)
    {
      // Nothing has been written back yet: the manifolds and bodies are as
      // the step found them, save the solver terms every lane shares.
      for (int iteration = 0; iteration < iterations; ++iteration)
        for (PhysicsManifold &m : manifolds)
          if (m.m_response == RESPONSE_RESOLVE)
            m.ApplyImpulse();
      return;
    }

    // Static bodies get back the values they were loaded with, since their slots were never stored
    // to.
    for (std::uint32_t i = 0; i < count; ++i)
    {
      PhysicsBody &body = bodies[i];
      const Velocity &v = m_velocities[i];
      body.m_velocity = Vec3(v.m_x, v.m_y, v.m_z);
      body.m_angularVelocity = v.m_w;
    }
    // Lane impulses return to the same contact index k from which FillLane took them.
    for (const Batch &batch : m_batches)
      for (unsigned lane = 0; lane < Lanes; ++lane)
        if (PhysicsManifold *m = batch.m_manifold[lane])
          for (unsigned k = 0; k < m->m_contactCount; ++k)
            m->m_accumulatedImpulse[k] = batch.m_points[k].m_impulse[lane];
  }
}
