#pragma once

#include "types/object/GameComponent.h"

namespace Framework
{
  // A rock falling onto the arena from above: it shrinks with height, only
  // collides near the floor and lands in an explosion, now and then leaving
  // a set of items. A warning circle on the floor marks where it will land.
  class Asteroid : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;

    void OnLogicUpdate(float dt);
    void OnRoundOver();

    Handle m_transform = Handle::null;
    Handle m_body = Handle::null;
    // The warning circle; made at the first update rather than during the
    // object's initialisation, which must not create objects while the object
    // pool may move under the initialising object.
    bool m_warningMade = false;
    Handle m_warning = Handle::null;

  private:
    void Fall();
  };

  // The same fall without a warning or items.
  class SaucerMissile : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);

    Handle m_transform = Handle::null;
    Handle m_body = Handle::null;
  };

  namespace Falling
  {
    // One frame of a fall from z: 1.5 per frame from 50 up, 1 below.
    inline float Step(float z) { return z - (z < 50.0f ? 1.0f : 1.5f); }
    // Low enough to be hit.
    inline bool Collides(float z) { return z <= 5.0f; }
  }
}
