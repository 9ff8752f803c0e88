#pragma once

#include "types/object/GameComponent.h"

namespace Framework
{
  // The sight and sound of an explosion: a random bang, a show time (or the
  // sprite's animation), then its light fades before the object goes.
  class Explosion : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);
    void OnAnimEnd();
    void StartFade();

    Handle m_transform = Handle::null;
    Handle m_sprite = Handle::null;
    bool m_fading = false;
    float timer = 1.0f;
    float m_fadeRate = 0.0f;
    float lightFadeTime = 2.0f;
    bool waitForAnim = false;
    bool m_soundPlayed = false;
  };
}
