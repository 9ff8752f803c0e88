#pragma once

#include "types/object/GameComponent.h"

namespace Framework
{
  // Pins an effect object to another object's Transform for a while, then
  // switches its particles off and lets them fade before the object goes.
  class FollowTarget : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);

    Handle m_transform = Handle::null;
    // Written by whoever makes the effect; null stops it at its first update.
    Handle m_target = Handle::null;
    float m_timer = 5.0f;
    bool m_following = true;
    bool m_timed = true;
    float m_fadeTime = 0.3f;
  };

  // The juggernaut's aura: follows its player until that player is gone.
  class JuggernautEffect : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);

    Handle m_transform = Handle::null;
    Handle m_target = Handle::null;
    bool m_following = true;
    float m_fadeTime = 0.1f;
  };

  // The trail of a dash: follows the player for half a second.
  class DashEffect : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);

    Handle m_transform = Handle::null;
    Handle m_target = Handle::null;
    float m_elapsed = 0.0f;
    bool m_following = true;
    float m_fadeTime = 0.5f;
  };
}
