#pragma once

#include "types/object/GameComponent.h"

namespace Framework
{
  // A projectile: flies, times out, notices its first hit, tells its own
  // object "BulletImpact" and then lingers while its light fades. The damage
  // it does is taken by the player it hits.
  class Bullet_Default : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);
    void OnCollision(Handle other, void *manifold);

    Handle m_transform = Handle::null;
    int m_damage = 10;
    int m_ownerPlayer = -1;
    bool limitedLife = false;
    float ttl = 0.375f;
    float fadeTime = 0.0f;
    // Seconds of the light's fade until the hit, then intensity per second.
    float lightFade = 0.5f;
    bool m_fading = false;
    bool m_explosive = false;
    bool m_hitPending = false;
    // The hit has stripped the projectile; a second contact in the same step
    // (or later, while it fades) must not strip it again nor turn the rate
    // into a rate once more.
    bool m_struck = false;

  private:
    void Strike();
    void AfterImpact(float dt);
  };
}
