#pragma once

#include "components/combat/weapons/Weapon.h"

namespace Framework
{
  // One slow, heavy rocket per pull, 0.8 s apart.
  class Missile : public Weapon
  {
  public:
    static constexpr float s_delay = 0.8f;

    Missile();
    void Fire(GameObject *player) override;
    void CoolDown(float dt) override;
    void ResetCooldown() override { m_delayTimer = s_delay; }
  };
}
