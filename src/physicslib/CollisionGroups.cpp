#include "physicslib/CollisionGroups.h"

namespace VantorFizz
{
  // Symmetric. Players never hit their own weapon group, weapons and items never
  // hit each other, and RayCast (14) touches nothing.
  const int CollisionMatrix[GROUP_COUNT][GROUP_COUNT] = {
    //0  1  2  3  4  5  6  7  8  9 10 11 12 13 14
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, //  0 NonCollide
    {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0}, //  1 Collide
    {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 0}, //  2 Resolve
    {0, 1, 2, 0, 2, 2, 2, 0, 2, 2, 2, 2, 1, 2, 0}, //  3 Player1
    {0, 1, 2, 2, 0, 2, 2, 2, 0, 2, 2, 2, 1, 2, 0}, //  4 Player2
    {0, 1, 2, 2, 2, 0, 2, 2, 2, 0, 2, 2, 1, 2, 0}, //  5 Player3
    {0, 1, 2, 2, 2, 2, 0, 2, 2, 2, 0, 2, 1, 2, 0}, //  6 Player4
    {0, 1, 2, 0, 2, 2, 2, 0, 0, 0, 0, 0, 0, 2, 0}, //  7 Player1Weapon
    {0, 1, 2, 2, 0, 2, 2, 0, 0, 0, 0, 0, 0, 2, 0}, //  8 Player2Weapon
    {0, 1, 2, 2, 2, 0, 2, 0, 0, 0, 0, 0, 0, 2, 0}, //  9 Player3Weapon
    {0, 1, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0}, // 10 Player4Weapon
    {0, 1, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 2, 0}, // 11 Item
    {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, // 12 PlayerHitOnly
    {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0}, // 13 Static
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 14 RayCast
  };
}
