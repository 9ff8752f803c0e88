#pragma once

#include "components/combat/weapons/Weapon.h"

namespace Framework
{
  // The weapon every life starts with: one bullet per trigger pull, no cool-down.
  class Pistol : public Weapon
  {
  public:
    Pistol();
    void Fire(GameObject *player) override;
    void Update(float) override {}
    void CoolDown(float) override {}
  };
}
