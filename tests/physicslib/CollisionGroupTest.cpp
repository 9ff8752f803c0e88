/*
 * Checks how two collision groups are answered, once through GetCollisionResponse and once on the
 * raw CollisionMatrix. The parameterised cases sample the lookup with chosen pairs, including ids
 * the table has no row for. The last test walks the whole table, so an edit to one cell shows up
 * even where no sampled pair covers it.
 */
#include "physicslib/CollisionGroups.h"

#include <gtest/gtest.h>

namespace VantorFizz
{
  namespace
  {
    struct GroupPair
    {
      // The order of the two ids carries no meaning, since the test looks the pair up both ways.
      int m_a, m_b, m_response;
    };

    class GroupPairTest : public ::testing::TestWithParam<GroupPair>
    {
    };

    TEST_P(GroupPairTest, MatrixGivesTheResponseBothWays)
    {
      const GroupPair &p = GetParam();
      // Both orders are asked because the lookup takes its ids in whatever order a caller holds
      // them.
      EXPECT_EQ(GetCollisionResponse(p.m_a, p.m_b), p.m_response);
      EXPECT_EQ(GetCollisionResponse(p.m_b, p.m_a), p.m_response);
    }

    // Player groups ignore themselves and their own weapon but resolve against another player's:
    // PLAYER1 with PLAYER1_WEAPON is ignored, PLAYER1 with PLAYER2_WEAPON resolves. A new rule
    // needs a case here.
    INSTANTIATE_TEST_SUITE_P(
      Groups, GroupPairTest,
      ::testing::Values(GroupPair{GROUP_RESOLVE, GROUP_RESOLVE, RESPONSE_RESOLVE},
                        GroupPair{GROUP_COLLIDE, GROUP_COLLIDE, RESPONSE_IGNORE},
                        GroupPair{GROUP_COLLIDE, GROUP_RESOLVE, RESPONSE_DETECT},
                        GroupPair{GROUP_PLAYER1, GROUP_PLAYER1, RESPONSE_IGNORE},
                        GroupPair{GROUP_PLAYER1, GROUP_PLAYER2, RESPONSE_RESOLVE},
                        GroupPair{GROUP_PLAYER1, GROUP_PLAYER1_WEAPON, RESPONSE_IGNORE},
                        GroupPair{GROUP_PLAYER1, GROUP_PLAYER2_WEAPON, RESPONSE_RESOLVE},
                        GroupPair{GROUP_PLAYER4, GROUP_PLAYER4_WEAPON, RESPONSE_IGNORE},
                        GroupPair{GROUP_PLAYER2_WEAPON, GROUP_PLAYER3_WEAPON, RESPONSE_IGNORE},
                        GroupPair{GROUP_PLAYER1_WEAPON, GROUP_ITEM, RESPONSE_IGNORE},
                        GroupPair{GROUP_ITEM, GROUP_PLAYER3, RESPONSE_RESOLVE},
                        GroupPair{GROUP_PLAYER_HIT_ONLY, GROUP_PLAYER2, RESPONSE_DETECT},
                        GroupPair{GROUP_PLAYER_HIT_ONLY, GROUP_RESOLVE, RESPONSE_IGNORE},
                        GroupPair{GROUP_PLAYER_HIT_ONLY, GROUP_STATIC, RESPONSE_IGNORE},
                        GroupPair{GROUP_STATIC, GROUP_STATIC, RESPONSE_IGNORE},
                        GroupPair{GROUP_STATIC, GROUP_PLAYER3_WEAPON, RESPONSE_RESOLVE},
                        GroupPair{GROUP_STATIC, GROUP_COLLIDE, RESPONSE_DETECT},
                        GroupPair{GROUP_NONCOLLIDE, GROUP_RESOLVE, RESPONSE_IGNORE},
                        GroupPair{GROUP_RAYCAST, GROUP_RESOLVE, RESPONSE_IGNORE},
                        // Ids outside the table never collide instead of reading past it.
                        GroupPair{-1, GROUP_RESOLVE, RESPONSE_IGNORE}, GroupPair{15, GROUP_RESOLVE, RESPONSE_IGNORE},
                        GroupPair{1000000, 1000000, RESPONSE_IGNORE}));

    TEST(CollisionMatrixTest, IsSymmetricAndRowsZeroAndFourteenAreEmpty)
    {
      for (int a = 0; a < GROUP_COUNT; ++a)
      {
        // These two rows must hold zeros against every group, themselves included.
        EXPECT_EQ(CollisionMatrix[GROUP_NONCOLLIDE][a], 0) << a;
        EXPECT_EQ(CollisionMatrix[GROUP_RAYCAST][a], 0) << a;
        // Changing [a][b] without [b][a] fails here and prints both ids.
        for (int b = 0; b < GROUP_COUNT; ++b)
          EXPECT_EQ(CollisionMatrix[a][b], CollisionMatrix[b][a]) << a << "," << b;
      }
    }
  }
}
