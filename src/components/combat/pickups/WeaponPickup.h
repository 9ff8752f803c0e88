#pragma once

#include <string>

#include "components/combat/pickups/PickupLife.h"
#include "modules/meta/Enums.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // A weapon dropped into the arena for the first player who touches it.
  class WeaponPickup : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);
    void OnDestroyPickups();
    void OnCollision(Handle other, void *manifold);

    // The weapon kind a pickup gives for its two members.
    static EWeapons KindFor(EWeapons weaponID, int weaponNum);
    // The reflected type name of a weapon kind, null outside the table.
    static const char *WeaponTypeName(EWeapons kind);

    Handle m_transform = Handle::null;
    Handle m_sprite = Handle::null;
    EWeapons weaponID = EWeapons::NoWeapon;
    int weaponNum = 0;
    PickupLife m_life;
    // The type the hand-over makes; empty for a kind outside the table.
    std::string m_weaponType;
  };
}
