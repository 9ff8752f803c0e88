#pragma once

namespace VantorFizz
{
  // Collision group ids; the physics system names them.
  enum ECollisionGroup
  {
    GROUP_NONCOLLIDE = 0,
    GROUP_COLLIDE = 1,
    GROUP_RESOLVE = 2,
    GROUP_PLAYER1 = 3,
    GROUP_PLAYER2 = 4,
    GROUP_PLAYER3 = 5,
    GROUP_PLAYER4 = 6,
    GROUP_PLAYER1_WEAPON = 7,
    GROUP_PLAYER2_WEAPON = 8,
    GROUP_PLAYER3_WEAPON = 9,
    GROUP_PLAYER4_WEAPON = 10,
    GROUP_ITEM = 11,
    GROUP_PLAYER_HIT_ONLY = 12,
    GROUP_STATIC = 13,
    GROUP_RAYCAST = 14,
    GROUP_COUNT = 15,
  };

  // What a pair of groups does.
  enum ECollisionResponse
  {
    RESPONSE_IGNORE = 0,
    RESPONSE_DETECT = 1,  // manifold and callback, no impulse, no correction
    RESPONSE_RESOLVE = 2, // detect, then impulses and positional correction
  };

  extern const int CollisionMatrix[GROUP_COUNT][GROUP_COUNT];

  inline bool IsValidCollisionGroup(int group) { return group >= 0 && group < GROUP_COUNT; }

  // Groups come from scripts and files through the system, so an id outside
  // the table is a pair that never collides rather than a read past the matrix.
  inline int GetCollisionResponse(int groupA, int groupB)
  {
    if (!IsValidCollisionGroup(groupA) || !IsValidCollisionGroup(groupB))
      return RESPONSE_IGNORE;
    return CollisionMatrix[groupA][groupB];
  }
}
