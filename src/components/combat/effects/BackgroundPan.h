#pragma once

#include "types/object/GameComponent.h"

namespace Framework
{
  // Scrolls its object's background texture sideways while the round runs;
  // "TogglePan" starts and stops it.
  class BackgroundPan : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);
    void OnTogglePan();

    float rate = 0.01f;
    bool m_paused = true;
    Handle m_transform = Handle::null;
  };
}
