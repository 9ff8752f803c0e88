/*
 * Casts rays through a small space of circles and boxes and checks the returned flag together with
 * the record the cast fills in. The fixture's helper builds the record, runs the cast and hands
 * the record back, keeping the flag in a member for the test to read. Positions, radii and hit
 * points are in world units, although the space is created with a scale of 32.
 */
#include "physicslib/PhysicsSpace.h"
#include "physicslib/Scenes.h"

#include <gtest/gtest.h>

#include <memory>

namespace VantorFizz
{
  namespace
  {
    using namespace TestScenes;

    class RayFixture : public ::testing::Test
    {
    protected:
      // The fixture's own address serves as user data, so a test can recognise it when the cast
      // hands it back in the record.
      RayFixture() : m_space(PhysicsSpace::Create(TimeStep, MetreScale)) { m_space->SetUserData(this); }

      // Overwrites m_result, so read the flag before casting again.
      RayCastRecord Cast(Vec3 origin, Vec3 direction, int group = GROUP_RESOLVE, bool nearest = true)
      {
        RayCastRecord r;
        r.m_origin = origin;
        r.m_direction = direction;
        r.m_nearest = nearest;
        r.m_collisionGroup = group;
        m_result = m_space->RayCast(r);
        return r;
      }

      std::unique_ptr<PhysicsSpace> m_space;
      bool m_result = false;
    };

    // The hit list follows the order in which the bodies were added, not their distance, so the
    // box at 160 comes second although it is nearest.
    TEST_F(RayFixture, NearestModeReportsTheClosestHitAndHitsInPoolOrder)
    {
      m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(320, 0, 0), 32, 0, 0, 1);     // far circle
      m_space->AddBody(KIND_RECTANGLE, &Wood, false, Vec3(160, 0, 0), 64, 64, 0, 2); // box in between
      m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(480, 0, 0), 32, 0, 0, 3);
      m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(160, 320, 0), 32, 0, 0, 4); // off the ray
      // The direction has length 2 on purpose: the hit point must not depend on its length.
      RayCastRecord r = Cast(Vec3(0, 0, 0), Vec3(2, 0, 0));
      ASSERT_TRUE(m_result);
      ASSERT_EQ(r.m_hits.size(), 3u);
      // The list holds the centres of the bodies hit, not the points where the ray enters them.
      EXPECT_EQ(r.m_hits[0], Vec3(320, 0, 0));
      EXPECT_EQ(r.m_hits[1], Vec3(160, 0, 0));
      EXPECT_EQ(r.m_hits[2], Vec3(480, 0, 0));
      EXPECT_EQ(r.m_nearestUserData, 2u);
      // The box is 64 wide and centred on 160, so its near face is at 160 - 32 = 128.
      EXPECT_NEAR(r.m_nearestPoint.x, 128.0f, 1e-3f);
      EXPECT_NEAR(r.m_nearestPoint.y, 0.0f, 1e-3f);
      EXPECT_EQ(r.m_origin, Vec3(0, 0, 0));
      // The record's m_space carries the user data set on the space, not a pointer to the space
      // itself.
      EXPECT_EQ(r.m_space, this);
    }

    TEST_F(RayFixture, OutsideNearestModeOnlyTheHitListIsFilled)
    {
      m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(320, 0, 0), 32, 0, 0, 7);
      RayCastRecord r = Cast(Vec3(0, 0, 0), Vec3(1, 0, 0), GROUP_RESOLVE, false);
      EXPECT_TRUE(m_result);
      EXPECT_EQ(r.m_hits.size(), 1u);
      // The circle was added with user data 7, so 0 shows that the nearest fields were left alone.
      EXPECT_EQ(r.m_nearestUserData, 0u);
    }

    struct MissCase
    {
      const char *m_name;
      Vec3 m_origin, m_direction;
      int m_group;
    };

    class RayMissTest : public RayFixture, public ::testing::WithParamInterface<MissCase>
    {
    };

    // The first three cases aim straight at the box, so only the group can make them miss. The
    // others use a group that does hit and miss by geometry: the box ends at y = 32 and the ray
    // runs at 40, the circle ends at 232 and the ray runs at 240.
    TEST_P(RayMissTest, NothingIsHit)
    {
      // A 64 x 64 box and a circle of radius 32, both at the origin region.
      m_space->AddBody(KIND_RECTANGLE, &Wood, false, Vec3(0, 0, 0), 64, 64, 0, 1);
      m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(0, 200, 0), 32, 0, 0, 2);
      const MissCase &c = GetParam();
      RayCastRecord r = Cast(c.m_origin, c.m_direction, c.m_group);
      EXPECT_FALSE(m_result);
      EXPECT_TRUE(r.m_hits.empty());
      // The origin must come back unchanged even when nothing is hit.
      EXPECT_EQ(r.m_origin, c.m_origin);
    }

    INSTANTIATE_TEST_SUITE_P(
      Cases, RayMissTest,
      ::testing::Values(MissCase{"RayCastGroup", Vec3(-100, 0, 0), Vec3(1, 0, 0), GROUP_RAYCAST},
                        MissCase{"NonCollideGroup", Vec3(-100, 0, 0), Vec3(1, 0, 0), GROUP_NONCOLLIDE},
                        MissCase{"GroupOutOfRange", Vec3(-100, 0, 0), Vec3(1, 0, 0), 99},
                        // Parallel to the box's top face, just above it.
                        MissCase{"ParallelAboveTheBox", Vec3(-100, 40, 0), Vec3(1, 0, 0), GROUP_RESOLVE},
                        MissCase{"PointingAwayFromBoth", Vec3(100, 0, 0), Vec3(1, 0, 0), GROUP_RESOLVE},
                        MissCase{"PassingBesideTheCircle", Vec3(-100, 240, 0), Vec3(1, 0, 0), GROUP_RESOLVE}),
      [](const ::testing::TestParamInfo<MissCase> &info) { return std::string(info.param.m_name); });

    TEST_F(RayFixture, RayThroughATurnedBoxHitsItsNearFace)
    {
      m_space->AddBody(KIND_RECTANGLE, &Wood, false, Vec3(0, 0, 0), 64, 64, 0.78539819f, 5);
      // Off the corner: a ray through a vertex meets both faces at an end.
      RayCastRecord r = Cast(Vec3(-200, 10, 0), Vec3(1, 0, 0));
      ASSERT_TRUE(m_result);
      // The left corner of the turned box is at x = -32 * 1.414, about -45.25. Its upper left face
      // rises at 45 degrees from there, so at y = 10 the ray meets it 10 further right, at about
      // -35.25.
      EXPECT_NEAR(r.m_nearestPoint.x, -32.0f * 1.4142135f + 10.0f, 1e-3f);
      EXPECT_NEAR(r.m_nearestPoint.y, 10.0f, 1e-3f);
      EXPECT_EQ(r.m_nearestUserData, 5u);
    }

    // The ray and the circle stay the same and only the ray's group changes. A player's own weapon
    // group passes through, while another player's weapon group hits.
    TEST_F(RayFixture, RaysIgnoreGroupsTheirRowSkips)
    {
      Handle h = m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(100, 0, 0), 16, 0, 0, 1);
      m_space->SetBodyCollisionGroup(h, GROUP_PLAYER1);
      Cast(Vec3(), Vec3(1, 0, 0), GROUP_PLAYER1_WEAPON);
      EXPECT_FALSE(m_result);
      Cast(Vec3(), Vec3(1, 0, 0), GROUP_PLAYER2_WEAPON);
      EXPECT_TRUE(m_result);
    }
  }
}
