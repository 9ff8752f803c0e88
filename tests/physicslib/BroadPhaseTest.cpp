#include "physicslib/PhysicsSpace.h"
#include "physicslib/Scenes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace VantorFizz
{
  namespace
  {
    using namespace TestScenes;

    struct ContactLog
    {
      std::vector<std::uint32_t> m_pairs;
      std::vector<float> m_penetrations;

      static void Callback(std::uint32_t a, std::uint32_t b, void *user, PhysicsManifold *m)
      {
        ContactLog &log = *static_cast<ContactLog *>(user);
        log.m_pairs.push_back(a);
        log.m_pairs.push_back(b);
        log.m_penetrations.push_back(m->m_penetration);
      }
    };

    // The same scene stepped with and without the broad phase.
    class EquivalenceFixture : public ::testing::Test
    {
    protected:
      void Build(const Scene &scene)
      {
        for (int k = 0; k < 2; ++k)
        {
          m_spaces[k].reset(PhysicsSpace::Create(scene.m_timeStep, MetreScale));
          m_spaces[k]->SetBroadPhase(k == 0);
          m_spaces[k]->SetUserData(&m_logs[k]);
          m_spaces[k]->SetCollisionCallback(&ContactLog::Callback);
          TestScenes::Build(scene, *m_spaces[k]);
        }
      }

      static bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
      static bool SameBits(const Vec3 &a, const Vec3 &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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
              << "body " << i << " differs after step " << step;
          }
        }
        EXPECT_EQ(m_logs[0].m_pairs, m_logs[1].m_pairs);
        ASSERT_EQ(m_logs[0].m_penetrations.size(), m_logs[1].m_penetrations.size());
        for (std::size_t i = 0; i < m_logs[0].m_penetrations.size(); ++i)
          ASSERT_TRUE(SameBits(m_logs[0].m_penetrations[i], m_logs[1].m_penetrations[i])) << "callback " << i;
        // The scene must really collide for the comparison to mean anything.
        EXPECT_GT(contacts, std::uint64_t(steps));
      }

      std::unique_ptr<PhysicsSpace> m_spaces[2];
      ContactLog m_logs[2];
    };

    TEST_F(EquivalenceFixture, MixedSceneMatchesTheFullPairWalkBitForBit)
    {
      Build(MakeMixedScene());
      StepAndCompare(400);
    }

    TEST_F(EquivalenceFixture, DropSceneMatchesTheFullPairWalkBitForBit)
    {
      Build(MakeDropScene(300, 5));
      StepAndCompare(200);
    }

    TEST_F(EquivalenceFixture, ArenaSceneMatchesTheFullPairWalkBitForBit)
    {
      Build(MakeArenaScene(100, 30));
      StepAndCompare(300);
    }

    TEST_F(EquivalenceFixture, DegenerateBoxesArePairedWithEverything)
    {
      // A box of zero width has two zero face normals: for circles it is an
      // endless strip, which no finite bound covers.
      Scene scene = MakeMixedScene(11);
      BodySpec strip;
      strip.m_position = Vec3(0, 0, 0);
      strip.m_width = 0.0f;
      strip.m_height = 40.0f;
      strip.m_material = Static;
      scene.m_bodies.push_back(strip);
      BodySpec inverted = strip;
      inverted.m_position = Vec3(100, 50, 0);
      inverted.m_width = -20.0f;
      inverted.m_height = 20.0f;
      scene.m_bodies.push_back(inverted);
      Build(scene);
      StepAndCompare(100);
    }

    TEST(BroadPhaseTest, CircleNearATurnedBoxCornerIsFound)
    {
      // Box of 2 x 2 units turned by 45 degrees; the circle sits in the corner
      // region of the box's local (1, 1) corner, beyond a radius-wide bound.
      for (bool broadPhase : {false, true})
      {
        std::unique_ptr<PhysicsSpace> space(PhysicsSpace::Create(TimeStep, 1.0f));
        space->SetBroadPhase(broadPhase);
        space->AddBody(KIND_RECTANGLE, &Static, false, Vec3(0, 0, 0), 2, 2, 0.78539819f, 1);
        space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(0, 2.68f, 0), 1, 0, 0, 2);
        space->Step();
        EXPECT_EQ(space->GetManifoldCount(), 1u) << "broad phase " << broadPhase;
      }
    }
  }
}
