#pragma once

#include "components/combat/weapons/Weapon.h"

namespace Framework
{
  // Nine pellets in a fan of 4.5-degree steps, one blast per pull, a strong kick.
  class Shotgun : public Weapon
  {
  public:
    static constexpr float s_delay = 0.85f;
    static constexpr float s_step = 4.5f;  // degrees between pellets

    Shotgun();
    void Fire(GameObject *player) override;
    void CoolDown(float dt) override { m_delayTimer -= dt; }
    void ResetCooldown() override { m_delayTimer = s_delay; }
  };
}
