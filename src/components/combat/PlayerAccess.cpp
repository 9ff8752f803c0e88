/*
 * Lets other combat code act on a player knowing only its GameObject. The PlayerController
 * component decides who counts as a player: ControllerOf looks it up on each call, and calls on
 * other objects do nothing or return a failure value. Most of the work is passed on to the
 * controller's m_combat, while the current power-up is held by the controller itself.
 */
#include "components/combat/PlayerAccess.h"

#include "components/combat/PlayerController.h"
#include "components/combat/PlayerLinks.h"
#include "components/combat/PowerUp.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework::PlayerAccess
{
  namespace
  {
    PlayerController *ControllerOf(GameObject *object)
    {
      return object ? object->GetComponent<PlayerController>(EComponent::PlayerController) : nullptr;
    }
  }

  bool IsPlayer(GameObject *object) { return ControllerOf(object) != nullptr; }

  int PlayerNumber(GameObject *player)
  {
    PlayerController *controller = ControllerOf(player);
    // -1 marks an object that is not a player, so test for it before using the number as an index.
    return controller ? controller->playerNum : -1;
  }

  bool GiveWeapon(GameObject *player, const std::string &weaponType)
  {
    PlayerController *controller = ControllerOf(player);
    // False covers both an object that is no player and a weapon that m_combat turned down.
    return controller && controller->m_combat.GiveWeapon(weaponType.c_str());
  }

  bool GivePowerUp(GameObject *player, PowerUp *powerUp)
  {
    PlayerController *controller = ControllerOf(player);
    if (!controller || !powerUp)
    {
      // This function owns powerUp from the call on, even when it refuses it, so the caller must
      // not delete it again. Deleting null is harmless.
      delete powerUp;
      return false;
    }
    // The first is deleted without undoing what it did.
    delete controller->m_powerUp;
    controller->m_powerUp = powerUp;
    // Runs after the pointer is stored, so anything Apply reaches through m_powerUp is the new
    // power-up and not the one just deleted.
    powerUp->Apply(player);
    return true;
  }

  void TakeDamage(GameObject *player, float amount, int from, bool allowSelf, bool bypassShields)
  {
    if (PlayerController *controller = ControllerOf(player))
      controller->m_combat.TakeDamage(amount, from, allowSelf, bypassShields);
  }

  void AddShields(GameObject *player, float amount)
  {
    // The maximum is not applied: a shield power-up can lift them beyond it.
    if (PlayerController *controller = ControllerOf(player))
      controller->m_combat.m_shields += amount;
  }

  void GiveDoubleDamage(GameObject *player)
  {
    if (PlayerController *controller = ControllerOf(player))
      controller->m_combat.GiveDoubleDamage();
  }

  void GiveExplosiveBullets(GameObject *player)
  {
    if (PlayerController *controller = ControllerOf(player))
      controller->m_combat.GiveExplosiveBullets();
  }

  void ReportWeaponPickup(GameObject *player, int weaponKind)
  {
    (void)player;
    (void)weaponKind;
  }
}
