#pragma once

// Steps one scene in two spaces, one of them set to a plain form of the step,
// and checks that both end every step with the same bits.

#include "physicslib/PhysicsSpace.h"
#include "physicslib/Scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace VantorFizz::TestScenes
{
  struct ContactLog
  {
    std::vector<std::uint32_t> m_pairs;
    std::vector<float> m_penetrations;
    std::vector<float> m_impulses;

    static void Callback(std::uint32_t a, std::uint32_t b, void *user, PhysicsManifold *m)
    {
      ContactLog &log = *static_cast<ContactLog *>(user);
      log.m_pairs.push_back(a);
      log.m_pairs.push_back(b);
      log.m_penetrations.push_back(m->m_penetration);
      for (float impulse : m->m_accumulatedImpulse)
        log.m_impulses.push_back(impulse);
    }
  };

  // The same scene stepped twice: space 0 as it comes, space 1 with the
  // plain form of what the test names (by default the full pair walk
  // instead of the broad phase).
  class EquivalenceFixture : public ::testing::Test
  {
  protected:
    void Build(const Scene &scene, void (*plain)(PhysicsSpace &) = &NoBroadPhase)
    {
      for (int k = 0; k < 2; ++k)
      {
        m_spaces[k].reset(PhysicsSpace::Create(scene.m_timeStep, MetreScale));
        if (k == 1)
          plain(*m_spaces[k]);
        m_spaces[k]->SetUserData(&m_logs[k]);
        m_spaces[k]->SetCollisionCallback(&ContactLog::Callback);
        TestScenes::Build(scene, *m_spaces[k]);
      }
    }

    static void NoBroadPhase(PhysicsSpace &space) { space.SetBroadPhase(false); }
    static void OneManifoldAtATime(PhysicsSpace &space) { space.SetBatchedSolver(false); }

    // Equal to the bit, signed zeros included. Only NaNs match any NaN:
    // which sign and payload a broken body's NaN carries depends on the order
    // in which the compiler hands the operands to the processor.
    static bool SameBits(float a, float b)
    {
      if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
      return std::memcmp(&a, &b, sizeof a) == 0;
    }
    static bool SameBits(const Vec3 &a, const Vec3 &b)
    {
      return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
    }

    // Steps both spaces and stops at the first body whose state differs in any bit.
    void StepAndCompare(int steps)
    {
      std::uint64_t contacts = 0;
      for (int step = 0; step < steps; ++step)
      {
        m_spaces[0]->Step();
        m_spaces[1]->Step();
        ASSERT_EQ(m_spaces[0]->GetManifoldCount(), m_spaces[1]->GetManifoldCount()) << "step " << step;
        contacts += m_spaces[0]->GetManifoldCount();
        ASSERT_EQ(m_spaces[0]->GetBodyCount(), m_spaces[1]->GetBodyCount());
        for (std::uint32_t i = 0; i < m_spaces[0]->GetBodyCount(); ++i)
        {
          const PhysicsBody &a = m_spaces[0]->GetBodyAt(i);
          const PhysicsBody &b = m_spaces[1]->GetBodyAt(i);
          ASSERT_TRUE(SameBits(a.m_position, b.m_position) && SameBits(a.m_velocity, b.m_velocity) &&
                      SameBits(a.GetOrientation(), b.GetOrientation()) &&
                      SameBits(a.m_angularVelocity, b.m_angularVelocity))
            << "body " << i << " differs after step " << step << ": position " << a.m_position.x << ","
            << a.m_position.y << "," << a.m_position.z << " / " << b.m_position.x << "," << b.m_position.y << ","
            << b.m_position.z << " velocity " << a.m_velocity.x << "," << a.m_velocity.y << "," << a.m_velocity.z
            << " / " << b.m_velocity.x << "," << b.m_velocity.y << "," << b.m_velocity.z << " spin "
            << a.m_angularVelocity << " / " << b.m_angularVelocity;
        }
      }
      EXPECT_EQ(m_logs[0].m_pairs, m_logs[1].m_pairs);
      ASSERT_EQ(m_logs[0].m_penetrations.size(), m_logs[1].m_penetrations.size());
      for (std::size_t i = 0; i < m_logs[0].m_penetrations.size(); ++i)
        ASSERT_TRUE(SameBits(m_logs[0].m_penetrations[i], m_logs[1].m_penetrations[i])) << "callback " << i;
      ASSERT_EQ(m_logs[0].m_impulses.size(), m_logs[1].m_impulses.size());
      for (std::size_t i = 0; i < m_logs[0].m_impulses.size(); ++i)
        ASSERT_TRUE(SameBits(m_logs[0].m_impulses[i], m_logs[1].m_impulses[i])) << "impulse " << i;
      // The scene must really collide for the comparison to mean anything.
      EXPECT_GT(contacts, std::uint64_t(steps));
    }

    std::unique_ptr<PhysicsSpace> m_spaces[2];
    ContactLog m_logs[2];
  };
}
