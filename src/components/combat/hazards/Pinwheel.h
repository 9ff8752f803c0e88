#pragma once

#include "engine/math/Vec3.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // A rolling platform players can stand on, crossing the arena once.
  class Pinwheel : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);

    Handle m_transform = Handle::null;
    Handle m_body = Handle::null;
    // Rolls right to left instead.
    bool m_reversed = false;
    Vec3 m_velocity{0.0f, 0.0f, 0.0f};
    int m_sign = 1;
  };
}
