#pragma once

#include "components/combat/weapons/Pistol.h"

namespace Framework
{
  // Fires while the trigger is held, one bullet every 0.115 s, each turned by
  // a random -7..+3 degrees (the spread leans to one side on purpose).
  class Automatic : public Pistol
  {
  public:
    static constexpr float s_delay = 0.115f;

    Automatic();
    void Fire(GameObject *player) override;
    void Update(float dt) override { CoolDown(dt); }
    void CoolDown(float dt) override;
    void ResetCooldown() override { m_delayTimer = s_delay; }
  };
}
