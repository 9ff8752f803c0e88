#pragma once

#include <string>

#include "types/object/GameComponent.h"

namespace Framework
{
  // Sits on a projectile and, when it hits, leaves an effect object (an area
  // of damage, say) where it hit, credited to the shooter.
  class ImpactEffect : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnBulletImpact(int ownerPlayer);

    std::string m_effect;
  };
}
