#include "components/combat/PlayerAccess.h"

#include "components/combat/PowerUp.h"
#include "types/object/GameObject.h"

namespace Framework::PlayerAccess
{
  bool IsPlayer(GameObject *object) { return object && object->HasComponentOfType(EComponent::PlayerController); }

  int PlayerNumber(GameObject *player)
  {
    (void)player;
    return -1;
  }

  bool GiveWeapon(GameObject *player, const std::string &weaponType)
  {
    (void)player;
    (void)weaponType;
    return false;
  }

  bool GivePowerUp(GameObject *player, PowerUp *powerUp)
  {
    (void)player;
    delete powerUp;
    return false;
  }

  void TakeDamage(GameObject *player, float amount, int from, bool allowSelf, bool bypassShields)
  {
    (void)player;
    (void)amount;
    (void)from;
    (void)allowSelf;
    (void)bypassShields;
  }

  void AddShields(GameObject *player, float amount)
  {
    (void)player;
    (void)amount;
  }

  void GiveDoubleDamage(GameObject *player) { (void)player; }
  void GiveExplosiveBullets(GameObject *player) { (void)player; }

  void ReportWeaponPickup(GameObject *player, int weaponKind)
  {
    (void)player;
    (void)weaponKind;
  }
}
