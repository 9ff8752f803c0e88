#pragma once

#include "engine/math/Vec4.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // The arrow in front of a player showing where the right stick aims; it
  // goes as soon as the stick is let go or the player is gone.
  class AimingArrow : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);

    // The arrow's rotation for a stick direction: straight up is pi / 2.
    static float AngleOf(float x, float y);

    Handle m_transform = Handle::null;
    Handle m_sprite = Handle::null;
    // Written by the player that shows the arrow.
    Handle m_pad = Handle::null;
    Handle m_playerTransform = Handle::null;
    Handle m_player = Handle::null;
    Vec4 arrowColor{1.0f, 1.0f, 1.0f, 1.0f};
  };
}
