#pragma once

#include "components/combat/weapons/Weapon.h"

namespace Framework
{
  // Hits at once along the aim with a wide ray cast: 500 damage to the first
  // player found. No delay and no one-shot flag, so a held trigger fires
  // every frame.
  class WLaser : public Weapon
  {
  public:
    static constexpr float s_damage = 500.0f;
    static constexpr int s_rayWidth = 20;
    static constexpr int s_rays = 4;

    WLaser();
    void Fire(GameObject *player) override;
    void CoolDown(float dt) override { m_delayTimer -= dt; }
    void ResetCooldown() override { m_delayTimer = 0.0f; }
  };
}
