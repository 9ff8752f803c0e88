/*
 * Finds the PlayerController on a given object and forwards requests to it or to its combat
 * record. Each function goes through ControllerOf, so a null object, or one without a controller,
 * gives a default answer or does nothing. GivePowerUp is the one that takes ownership of an
 * argument and frees it when refusing.
 */
#include "components/combat/players/PlayerAccess.h"

#include "components/combat/players/PlayerController.h"
#include "components/combat/pickups/PowerUp.h"
#include "systems/metrics/MetricsData.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework::PlayerAccess
{
  namespace
  {
    // Null for a null object as well as for one without the component, so callers need a single
    // test.
    PlayerController *ControllerOf(GameObject *player)
    {
      return player ? player->GetComponent<PlayerController>(EComponent::PlayerController) : nullptr;
    }
  }

  bool IsPlayer(GameObject *object) { return ControllerOf(object) != nullptr; }

  int PlayerNumber(GameObject *player)
  {
    PlayerController *controller = ControllerOf(player);
    return controller ? controller->playerNum : -1;
  }

  bool GiveWeapon(GameObject *player, const std::string &weaponType)
  {
    PlayerController *controller = ControllerOf(player);
    return controller && controller->m_combat.GiveWeapon(weaponType.c_str());
  }

  bool GivePowerUp(GameObject *player, PowerUp *powerUp)
  {
    PlayerController *controller = ControllerOf(player);
    if (!controller || !powerUp)
    {
      // Ownership came with the call, so a refused power-up is freed here; deleting null is
      // harmless.
      delete powerUp;
      return false;
    }
    delete controller->m_powerUp;
    controller->m_powerUp = powerUp;
    // Applying may create objects and move the pools: the power-up is the
    // controller's already, and nothing here is used afterwards.
    GameSpace *space = player->m_space;
    // Read before Apply so that the owner is looked up afresh by handle; the raw pointer serves
    // only for an object without a space.
    Handle self = player->m_self;
    powerUp->Apply(space ? space->GetObject(self) : player);
    return true;
  }

  void TakeDamage(GameObject *player, float amount, int from, bool allowSelf, bool bypassShields)
  {
    if (PlayerController *controller = ControllerOf(player))
      controller->m_combat.TakeDamage(amount, from, allowSelf, bypassShields);
  }

  void AddShields(GameObject *player, float amount)
  {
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
    PlayerController *controller = ControllerOf(player);
    if (!controller)
      return;
    // The pickup is booked under the player's number, with the weapon kind in b.
    MetricsData data;
    data.player = controller->playerNum;
    data.kind = MetricsData::KIND_PICKUP;
    data.b = weaponKind;
    SendMetric(data);
  }
}
