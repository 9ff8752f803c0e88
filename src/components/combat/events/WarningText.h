#pragma once

#include "types/object/GameComponent.h"

namespace Framework
{
  // A warning that blinks for two seconds and then removes its object.
  class WarningText : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);

    Handle m_transform = Handle::null;
    Handle m_sprite = Handle::null;
    float m_blinkTime = 2.0f;
    bool m_rising = false;
  };
}
