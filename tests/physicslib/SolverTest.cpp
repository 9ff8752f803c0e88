/*
 * Runs small scenes through whole simulation steps and checks what the contact solver does to
 * velocities, positions and spin. Each test places bodies that overlap from the start, sets their
 * motion, steps the space and reads the result back in world units. Together they cover head-on
 * impulses, pairs that are detected but not resolved, pairs with no movable body, the positional
 * correction and friction. Every space is created with the same step and scale, so the expected
 * numbers can be worked out from those two and the body sizes.
 */
#include "physicslib/PhysicsSpace.h"
#include "physicslib/Scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace VantorFizz
{
  namespace
  {
    using namespace TestScenes;

    class SolverFixture : public ::testing::Test
    {
    protected:
      SolverFixture() : m_space(PhysicsSpace::Create(TimeStep, MetreScale)) {}
      std::unique_ptr<PhysicsSpace> m_space;
    };

    // Two circles closing head-on at 320 world units per second each.
    struct ClosingCase
    {
      const char *m_name;
      PhysicsMaterial m_material;
    };

    // The fixture already derives from testing::Test, so the parameter comes in through
    // WithParamInterface. TestWithParam would add a second Test base.
    class ClosingCirclesTest : public SolverFixture, public ::testing::WithParamInterface<ClosingCase>
    {
    };

    TEST_P(ClosingCirclesTest, ContactStopsTheApproachAndTheyNeverPassThrough)
    {
      const PhysicsMaterial &material = GetParam().m_material;
      // Centres 22 apart with radii of 12 each overlap by 2 world units, so the first step already
      // has a contact to solve.
      Handle a = m_space->AddBody(KIND_CIRCLE, &material, false, Vec3(-11, 0, 0), 12, 0, 0, 1);
      Handle b = m_space->AddBody(KIND_CIRCLE, &material, false, Vec3(11, 0, 0), 12, 0, 0, 2);
      m_space->SetBodyVelocity(a, Vec3(320, 0, 0));
      m_space->SetBodyVelocity(b, Vec3(-320, 0, 0));
      m_space->Step();
      // Positive while the circles approach, 640 at the start. The limit is one percent of that,
      // 6.4, and a bounce makes the value negative, which also passes.
      float closing = m_space->GetBodyVelocity(a).x - m_space->GetBodyVelocity(b).x;
      EXPECT_LT(closing, 0.01f * 640.0f) << "still closing after the contact";
      for (int i = 0; i < 60; ++i)
      {
        m_space->Step();
        // Comparing centre order at each step catches tunnelling even if the circles later
        // separate. The assertion ends the test at the first bad step.
        ASSERT_LT(m_space->GetBodyPosition(a).x, m_space->GetBodyPosition(b).x) << "step " << i;
      }
    }

    INSTANTIATE_TEST_SUITE_P(Materials, ClosingCirclesTest,
                             ::testing::Values(ClosingCase{"Wood", Wood}, ClosingCase{"Iron", Iron},
                                               ClosingCase{"Bounce", Bounce}, ClosingCase{"NoBounce", NoBounce}),
                             [](const ::testing::TestParamInfo<ClosingCase> &info) {
                               return std::string(info.param.m_name);
                             });

    TEST_F(SolverFixture, DetectOnlyPairsAreReportedButNotResolved)
    {
      Handle a = m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(-11, 0, 0), 12, 0, 0, 1);
      Handle b = m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(11, 0, 0), 12, 0, 0, 2);
      // Only a changes group, while b keeps the resolving default. One detect-only member is
      // enough to leave both velocities untouched, yet the manifold is still counted.
      m_space->SetBodyCollisionGroup(a, GROUP_COLLIDE);
      m_space->SetBodyVelocity(a, Vec3(320, 0, 0));
      m_space->Step();
      EXPECT_EQ(m_space->GetManifoldCount(), 1u);
      EXPECT_EQ(m_space->GetBodyVelocity(a), Vec3(320, 0, 0));
      EXPECT_EQ(m_space->GetBodyVelocity(b), Vec3());
    }

    TEST_F(SolverFixture, TwoStaticBodiesInResolvingGroupsTouchButNeverMove)
    {
      Handle a = m_space->AddBody(KIND_RECTANGLE, &Static, false, Vec3(0, 0, 0), 32, 32, 0, 1);
      Handle b = m_space->AddBody(KIND_RECTANGLE, &Static, false, Vec3(16, 0, 0), 32, 32, 0, 2);
      // Moving both out of the static group lets the pair reach the solver with two inverse masses
      // of zero. Dividing by their sum would produce NaN positions, which would fail the exact
      // comparisons below.
      m_space->SetBodyCollisionGroup(a, GROUP_RESOLVE);
      m_space->SetBodyCollisionGroup(b, GROUP_RESOLVE);
      for (int i = 0; i < 3; ++i)
      {
        m_space->Step();
        EXPECT_EQ(m_space->GetManifoldCount(), 1u);
      }
      EXPECT_EQ(m_space->GetBodyPosition(a), Vec3(0, 0, 0));
      EXPECT_EQ(m_space->GetBodyPosition(b), Vec3(16, 0, 0));
    }

    TEST_F(SolverFixture, PositionalCorrectionPushesOnlyDynamicOutOfStatic)
    {
      // Pressed together with no velocity: the impulses do nothing, so any
      // separation comes from the correction.
      Handle floor = m_space->AddBody(KIND_RECTANGLE, &Static, false, Vec3(0, 0, 0), 320, 32, 0, 1);
      // Half heights of 16 and 16 need a distance of 32, so 28.8 leaves an overlap of 3.2 world
      // units. The box should rise by 1.6, to 30.4.
      Handle box = m_space->AddBody(KIND_RECTANGLE, &Wood, false, Vec3(0, 28.8f, 0), 32, 32, 0, 2);
      // Two dynamic circles 20 apart with radii of 16 overlap by 12. They must stay exactly where
      // they are, because the correction acts only when one of the pair is static.
      Handle p = m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(500, 0, 0), 16, 0, 0, 3);
      Handle q = m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(520, 0, 0), 16, 0, 0, 4);
      m_space->Step();
      // Penetration 0.1 units; half of it is corrected.
      EXPECT_NEAR(m_space->GetBodyPosition(box).y, 28.8f + 0.05f * 32.0f, 1e-3f);
      EXPECT_EQ(m_space->GetBodyPosition(floor), Vec3(0, 0, 0));
      EXPECT_EQ(m_space->GetBodyPosition(p), Vec3(500, 0, 0));
      EXPECT_EQ(m_space->GetBodyPosition(q), Vec3(520, 0, 0));
    }

    TEST_F(SolverFixture, CorrectionStopsOnlyASlowSpin)
    {
      m_space->AddBody(KIND_RECTANGLE, &Static, false, Vec3(0, 0, 0), 320, 32, 0, 1);
      // Both circles sink 3.2 world units into the floor and are 100 apart, so they touch the
      // floor but not each other. Spin is the only difference: 0.4 is cut to exactly zero, 2.0 is
      // kept.
      Handle slow = m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(0, 28.8f, 0), 16, 0, 0, 2);
      Handle fast = m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(100, 28.8f, 0), 16, 0, 0, 3);
      m_space->SetBodyAngVelocity(slow, 0.4f);
      m_space->SetBodyAngVelocity(fast, 2.0f);
      m_space->Step();
      EXPECT_EQ(m_space->GetBodyAngVelocity(slow), 0.0f);
      EXPECT_EQ(m_space->GetBodyAngVelocity(fast), 2.0f);
    }
  }
}

namespace VantorFizz
{
  namespace
  {
    using namespace TestScenes;

    // A tall, thin box sliding on a floor with full friction on both: the
    // contact sits far below the box's centre, where the box turns easily, so
    // a friction impulse sized for the normal direction overshoots and grows.
    TEST(FrictionTest, FullFrictionOnATallBoxStaysBounded)
    {
      std::unique_ptr<PhysicsSpace> space(PhysicsSpace::Create(TimeStep, MetreScale));
      Handle floor = space->AddBody(KIND_RECTANGLE, &Static, false, Vec3(0, 0, 0), 2000, 32, 0, 1);
      // The centre is 31.5 above the floor's centre, where 32 would just touch, so contact exists
      // from the first step.
      Handle box = space->AddBody(KIND_RECTANGLE, &Wood, false, Vec3(0, 31.5f, 0), 8, 32, 0, 2);
      space->SetBodyFriction(floor, 1.0f);
      space->SetBodyFriction(box, 1.0f);
      space->SetBodyGravityDirection(box, Vec3(0, -0.05f, 0));
      space->SetBodyVelocity(box, Vec3(100, 0, 0));
      for (int i = 0; i < 120; ++i)
      {
        space->Step();
        Vec3 v = space->GetBodyVelocity(box);
        // The bound is twice the starting speed of 100. A NaN also fails, since every comparison
        // with it is false.
        ASSERT_LT(std::fabs(v.x), 200.0f) << "step " << i;
        ASSERT_LT(std::fabs(space->GetBodyAngVelocity(box)), 100.0f) << "step " << i;
        ASSERT_LT(std::fabs(space->GetBodyPosition(box).y), 100.0f) << "step " << i;
      }
    }
  }
}
