#pragma once

#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // Makes its object's scale breathe: up by the pulse amount over the pulse
  // time, back down over the next, and so on.
  class Pulser : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);

    Vec2 m_amount{0.0f, 0.0f};
    float m_time = 0.0f;
    float m_timer = 0.0f;
    bool m_growing = false;
    Vec3 m_scale{0.0f, 0.0f, 0.0f};

  private:
    // The amount per second, kept apart from the amount itself so that
    // saving, reloading or copying the object keeps the amount as set.
    Vec2 m_rate{0.0f, 0.0f};
  };
}
