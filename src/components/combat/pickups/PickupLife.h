#pragma once

#include "modules/meta/Enums.h"

namespace Framework
{
  class GameObject;
  class GameComponent;

  // The part both pickups share: a 5-second life whose last 2 seconds blink,
  // a drop-in along z, and removal outside the arena.
  struct PickupLife
  {
    float m_lifetime = 5.0f;
    float m_blinkTime = 2.0f;
    bool m_blinkRising = false;

    void Reset()
    {
      m_lifetime = 5.0f;
      m_blinkTime = 2.0f;
      m_blinkRising = false;
    }

    // One frame. The blink moves the sprite's alpha by speed per second down
    // to the lower bound and back up to 1. Gives false once the object was
    // destroyed (expired or out of the arena); true with landed set once
    // the pickup is on the floor (its collision group is then due).
    bool Update(GameComponent *pickup, EComponent spriteType, float dt, float speed, float lower, bool &landed);
  };
}
