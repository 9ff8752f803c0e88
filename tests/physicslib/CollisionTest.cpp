/*
 * Places two bodies at known positions, builds a manifold from them and checks the contacts,
 * normal and penetration that Collide writes into it. The fixture makes a new space for each pair,
 * so no body from an earlier pair can affect the result. The expected numbers follow from plain
 * geometry in physics units, with the normal pointing from the first body to the second. The last
 * test stops before Collide and looks at what the manifold holds on construction alone.
 */
#include "physicslib/Collision.h"
#include "physicslib/PhysicsSpace.h"
#include "physicslib/Scenes.h"

#include <gtest/gtest.h>

#include <memory>

namespace VantorFizz
{
  namespace
  {
    using namespace TestScenes;

    // Two bodies in a space with a scale of 1, so test values are physics units.
    class PairFixture : public ::testing::Test
    {
    protected:
      // Body A is always Wood; only B's material can be chosen. For a circle the width is the
      // radius, and rotations are in radians.
      PhysicsManifold Collide2(int kindA, Vec3 posA, float wA, float hA, float rotA, int kindB, Vec3 posB, float wB,
                               float hB, float rotB, const PhysicsMaterial &materialB = Wood)
      {
        // Replacing the space destroys the bodies of the previous call, so handles kept from it
        // must not be used again.
        m_space.reset(PhysicsSpace::Create(TimeStep, 1.0f));
        m_a = m_space->AddBody(kindA, &Wood, false, posA, wA, hA, rotA, 1);
        m_b = m_space->AddBody(kindB, &materialB, false, posB, wB, hB, rotB, 2);
        PhysicsManifold m(m_space->GetBody(m_a), m_space->GetBody(m_b));
        Collide(m);
        return m;
      }

      // Held by the fixture, so the bodies outlive Collide2 while the test reads the returned
      // manifold.
      std::unique_ptr<PhysicsSpace> m_space;
      Handle m_a, m_b;
    };

    struct TouchCase
    {
      float m_distance;
      unsigned m_count;
      // Compared only when a contact is expected; the 0 in the no-contact cases is a filler.
      float m_penetration;
    };

    class TouchingCirclesTest : public PairFixture, public ::testing::WithParamInterface<TouchCase>
    {
    };

    // Both radii are 0.5, so contact begins at a distance of 1. Exactly 1.0 still counts, with a
    // penetration of 0, while 1.0001 gives none. At 0.75 the penetration is 0.25 and the contact
    // lies at x = 0.5 - 0.25 = 0.25, which is also B's left edge, 0.75 - 0.5.
    TEST_P(TouchingCirclesTest, ContactStartsAtTheSumOfTheRadii)
    {
      const TouchCase &c = GetParam();
      PhysicsManifold m = Collide2(KIND_CIRCLE, Vec3(0, 0, 0), 0.5f, 0, 0, KIND_CIRCLE, Vec3(c.m_distance, 0, 0), 0.5f,
                                   0, 0);
      EXPECT_EQ(m.m_contactCount, c.m_count);
      if (c.m_count == 1)
      {
        EXPECT_FLOAT_EQ(m.m_penetration, c.m_penetration);
        EXPECT_EQ(m.m_normal, Vec3(1, 0, 0));
        // On B's surface: A + n (rA - penetration).
        EXPECT_FLOAT_EQ(m.m_contacts[0].x, 0.5f - c.m_penetration);
      }
    }

    INSTANTIATE_TEST_SUITE_P(Distances, TouchingCirclesTest,
                             ::testing::Values(TouchCase{1.0f, 1, 0.0f}, TouchCase{1.0001f, 0, 0.0f},
                                               TouchCase{0.75f, 1, 0.25f}, TouchCase{2.0f, 0, 0.0f}));

    // With equal centres there is no direction to normalise, so the normal stays zero instead of
    // turning into NaN. The penetration is still the sum of the radii, 0.5 + 0.25.
    TEST_F(PairFixture, ConcentricCirclesKeepAZeroNormal)
    {
      PhysicsManifold m = Collide2(KIND_CIRCLE, Vec3(1, 1, 0), 0.5f, 0, 0, KIND_CIRCLE, Vec3(1, 1, 0), 0.25f, 0, 0);
      EXPECT_EQ(m.m_contactCount, 1u);
      EXPECT_FLOAT_EQ(m.m_penetration, 0.75f);
      EXPECT_EQ(m.m_normal, Vec3(0, 0, 0));
    }

    struct HeadOnCase
    {
      const char *m_name;
      int m_kindA;
      float m_sizeA;
      int m_kindB;
      float m_sizeB;
      float m_distance; // B lies at (distance, 0); A at the origin
      float m_penetration;
      // Depends on the pair: CircleBox expects 0.5, the circle's own rightmost point, while
      // BoxCircle expects 0.9, the circle's leftmost point at 1.4 - 0.5.
      float m_contactX;
    };

    class HeadOnTest : public PairFixture, public ::testing::WithParamInterface<HeadOnCase>
    {
    };

    // Each pair overlaps by 0.1 along x, for example 1 + 1 - 1.9 for the two boxes. Running both
    // CircleBox and BoxCircle catches a normal that is not turned round when the kinds swap
    // places.
    TEST_P(HeadOnTest, NormalPointsFromAToB)
    {
      const HeadOnCase &c = GetParam();
      PhysicsManifold m = Collide2(c.m_kindA, Vec3(), c.m_sizeA, c.m_sizeA, 0, c.m_kindB, Vec3(c.m_distance, 0, 0),
                                   c.m_sizeB, c.m_sizeB, 0);
      // Box pairs may give more than one contact, so only a minimum is required here.
      ASSERT_GE(m.m_contactCount, 1u);
      EXPECT_NEAR(m.m_normal.x, 1.0f, 1e-6f);
      EXPECT_EQ(m.m_normal.y, 0.0f);
      EXPECT_NEAR(m.m_penetration, c.m_penetration, 1e-5f);
      EXPECT_NEAR(m.m_contacts[0].x, c.m_contactX, 1e-5f);
    }

    // Circles take their radius as size; boxes are size x size.
    INSTANTIATE_TEST_SUITE_P(
      Pairs, HeadOnTest,
      ::testing::Values(HeadOnCase{"CircleCircle", KIND_CIRCLE, 0.5f, KIND_CIRCLE, 0.5f, 0.9f, 0.1f, 0.4f},
                        HeadOnCase{"CircleBox", KIND_CIRCLE, 0.5f, KIND_RECTANGLE, 2.0f, 1.4f, 0.1f, 0.5f},
                        HeadOnCase{"BoxCircle", KIND_RECTANGLE, 2.0f, KIND_CIRCLE, 0.5f, 1.4f, 0.1f, 0.9f},
                        HeadOnCase{"BoxBox", KIND_RECTANGLE, 2.0f, KIND_RECTANGLE, 2.0f, 1.9f, 0.1f, 1.0f}),
      [](const ::testing::TestParamInfo<HeadOnCase> &info) { return std::string(info.param.m_name); });

    TEST_F(PairFixture, BoxesApartOrEdgeToEdgeGiveNoContact)
    {
      EXPECT_EQ(Collide2(KIND_RECTANGLE, Vec3(), 2, 2, 0, KIND_RECTANGLE, Vec3(2.5f, 0, 0), 2, 2, 0).m_contactCount, 0u);
      // Touching faces: no point lies strictly behind the reference face.
      EXPECT_EQ(Collide2(KIND_RECTANGLE, Vec3(), 2, 2, 0, KIND_RECTANGLE, Vec3(0, 2, 0), 2, 2, 0).m_contactCount, 0u);
    }

    TEST_F(PairFixture, BoxRestingOnBoxGetsTwoClippedContacts)
    {
      // A wide floor below a small box: the floor's top edge clipped to the box.
      PhysicsManifold m = Collide2(KIND_RECTANGLE, Vec3(), 10, 2, 0, KIND_RECTANGLE, Vec3(0.5f, 1.4f, 0), 1, 1, 0);
      // The floor's top is at y = 1 and the small box's bottom at 1.4 - 0.5 = 0.9, hence a
      // penetration of 0.1. The contacts stay on the floor's edge at y = 1.
      ASSERT_EQ(m.m_contactCount, 2u);
      EXPECT_NEAR(m.m_penetration, 0.1f, 1e-5f);
      EXPECT_NEAR(m.m_normal.y, 1.0f, 1e-6f);
      EXPECT_NEAR(m.m_contacts[0].y, 1.0f, 1e-5f);
      EXPECT_NEAR(m.m_contacts[1].y, 1.0f, 1e-5f);
      // The small box spans x from 0 to 1, so the clipped ends add up to 1. Testing the sum leaves
      // the order of the two contacts open.
      EXPECT_NEAR(m.m_contacts[0].x + m.m_contacts[1].x, 1.0f, 1e-5f);
    }

    // The boxes overlap by 4 - 0.5 = 3.5 along x, yet the reported penetration stops at exactly 2.
    TEST_F(PairFixture, DeepBoxOverlapIsCappedAtTwoUnits)
    {
      PhysicsManifold m = Collide2(KIND_RECTANGLE, Vec3(), 4, 4, 0, KIND_RECTANGLE, Vec3(0.5f, 0, 0), 4, 4, 0);
      ASSERT_GE(m.m_contactCount, 1u);
      EXPECT_EQ(m.m_penetration, 2.0f);
    }

    TEST_F(PairFixture, CircleBesideACornerHasNegativePenetration)
    {
      // Outside the corner (1, 1) but within the radius of both faces.
      PhysicsManifold m = Collide2(KIND_CIRCLE, Vec3(1.4f, 1.4f, 0), 0.5f, 0, 0, KIND_RECTANGLE, Vec3(), 2, 2, 0);
      ASSERT_EQ(m.m_contactCount, 1u);
      // The circle's centre is 0.4 from the corner on each axis, so about 0.566 away, and 0.5 -
      // 0.566 is about -0.066. A contact count of 1 therefore doesn't promise a positive
      // penetration.
      EXPECT_NEAR(m.m_penetration, 0.5f - 0.4f * 1.4142135f, 1e-5f);
      EXPECT_LT(m.m_penetration, 0.0f);
      EXPECT_NEAR(m.m_normal.x, -0.70710677f, 1e-6f);
      EXPECT_NEAR(m.m_normal.y, -0.70710677f, 1e-6f);
      // The contact is the corner itself, not a point on the circle.
      EXPECT_EQ(m.m_contacts[0], Vec3(1, 1, 0));
    }

    TEST_F(PairFixture, CircleAgainstTurnedBoxFaceUsesTheBoxFrame)
    {
      // A box turned a quarter turn: its local top face now faces -x.
      PhysicsManifold m =
        Collide2(KIND_CIRCLE, Vec3(-1.4f, 0, 0), 0.5f, 0, 0, KIND_RECTANGLE, Vec3(), 2, 2, 1.5707964f);
      // The turned box's left face is at x = -1 and the circle reaches -1.4 + 0.5 = -0.9, so the
      // normal must come back in world axes as +x.
      ASSERT_EQ(m.m_contactCount, 1u);
      EXPECT_NEAR(m.m_penetration, 0.1f, 1e-5f);
      EXPECT_NEAR(m.m_normal.x, 1.0f, 1e-6f);
      EXPECT_NEAR(m.m_contacts[0].x, -0.9f, 1e-5f);
    }

    TEST_F(PairFixture, TwoStaticBodiesSkipOnlyTheCircleBoxTest)
    {
      // The control case: the same shapes do collide while the circle is Wood. The static pair
      // below is built by hand because Collide2 can't make A static.
      EXPECT_EQ(Collide2(KIND_CIRCLE, Vec3(), 1, 0, 0, KIND_RECTANGLE, Vec3(), 2, 2, 0, Static).m_contactCount, 1u);
      m_space.reset(PhysicsSpace::Create(TimeStep, 1.0f));
      Handle a = m_space->AddBody(KIND_CIRCLE, &Static, false, Vec3(), 1, 0, 0, 1);
      Handle b = m_space->AddBody(KIND_RECTANGLE, &Static, false, Vec3(), 2, 2, 0, 2);
      PhysicsManifold m(m_space->GetBody(a), m_space->GetBody(b));
      Collide(m);
      EXPECT_EQ(m.m_contactCount, 0u);
    }

    TEST(ManifoldTest, MaterialsMixToTheSmallerValue)
    {
      std::unique_ptr<PhysicsSpace> space(PhysicsSpace::Create(TimeStep, 1.0f));
      Handle a = space->AddBody(KIND_CIRCLE, &Iron, false, Vec3(), 1, 0, 0, 1);
      Handle b = space->AddBody(KIND_CIRCLE, &Fluff, false, Vec3(), 1, 0, 0, 2);
      PhysicsManifold m(space->GetBody(a), space->GetBody(b));
      // Each value is the smaller of the two materials': restitution from 0.8 and 0.2, frictions
      // from 0.6 and 0.4, then 0.3 and 0.1.
      EXPECT_FLOAT_EQ(m.m_restitution, 0.2f);
      EXPECT_FLOAT_EQ(m.m_firstFriction, 0.4f);
      EXPECT_FLOAT_EQ(m.m_secondFriction, 0.1f);
      EXPECT_EQ(m.m_contactCount, 0u);
      // The impulses must start at zero, as nothing has been solved for this pair yet.
      for (float impulse : m.m_accumulatedImpulse)
        EXPECT_EQ(impulse, 0.0f);
    }
  }
}
