#pragma once

#include <string>

#include "modules/meta/Enums.h"

namespace Framework
{
  class GameObject;
  class PowerUp;

  // What the pickups, power-ups and area damage ask of a player object: one
  // narrow door to the player's controller and combat record, so these
  // components do not depend on how the player is laid out.
  namespace PlayerAccess
  {
    // The object carries a PlayerController.
    bool IsPlayer(GameObject *object);
    // The player's number, -1 for an object that is no player.
    int PlayerNumber(GameObject *player);
    // Replaces the player's weapon with a new one of the reflected type name,
    // handed over as every weapon is (explosive flag carried, damage doubled).
    // False, weapon kept, when the type cannot be made.
    bool GiveWeapon(GameObject *player, const std::string &weaponType);
    // Makes the power-up the player's (deleting the one held) and applies it.
    // Takes ownership; false when the object is no player (the power-up is
    // then deleted).
    bool GivePowerUp(GameObject *player, PowerUp *powerUp);
    void TakeDamage(GameObject *player, float amount, int from, bool allowSelf, bool bypassShields);
    void AddShields(GameObject *player, float amount);
    void GiveDoubleDamage(GameObject *player);
    void GiveExplosiveBullets(GameObject *player);
    // The statistics' count of weapon pickups per kind.
    void ReportWeaponPickup(GameObject *player, int weaponKind);
  }
}
