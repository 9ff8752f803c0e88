/*
 * Carries out the power-ups' effects and makes power-up objects from a kind number. Apply changes
 * the player's combat state or, for coins, raises a game event, and then plays a sound. Update
 * clears m_active once the timer or charges have run out, which tells the holder to delete the
 * object. Create maps the number to a type name and lets the type registry build it.
 */
#include "components/combat/pickups/PowerUp.h"

#include <string>

#include "components/combat/CombatAccess.h"
#include "components/combat/players/PlayerController.h"
#include "engine/debug/TraceLog.h"
#include "engine/math/Random.h"
#include "modules/meta/TypeRegistry.h"

namespace Framework
{
  void Shield::Apply(GameObject *player)
  {
    if (PlayerController *controller = PlayerController::OfObject(player))
      controller->m_combat.m_shields += 200.0f;
    Combat::PlayOneShot(player, "Pickup_Shield", 1.0f);
  }

  void Shield::Update(float)
  {
    if (m_charges <= 0.0f)
      m_active = false;
  }

  void DamageBoost::Apply(GameObject *player)
  {
    if (PlayerController *controller = PlayerController::OfObject(player))
      controller->m_combat.GiveDoubleDamage();
    Combat::PlayOneShot(player, "Pickup_Damage", 1.0f);
  }

  // The timer is tested before dt is taken off, so with dt 1 five updates bring 5 to 0 and the
  // sixth clears m_active.
  void DamageBoost::Update(float dt)
  {
    if (m_timer <= 0.0f)
      m_active = false;
    else
      m_timer -= dt;
  }

  void Coin::Apply(GameObject *player)
  {
    if (!player)
      return;
    int coins = RandomInt(100, 125);
    PlayerController *controller = PlayerController::OfObject(player);
    int playerNumber = controller ? controller->playerNum : -1;
    // The handle and space are copied before the hook runs, since the player pointer may be stale
    // afterwards.
    Handle self = player->m_self;
    GameSpace *space = player->m_space;
    if (space)
      space->GetHooks().Call(Events::GivePlayerCoins, playerNumber, coins);
    // The coin handler may have created objects and moved the player.
    GameObject *holder = space ? space->GetObject(self) : nullptr;
    Combat::PlayOneShot(holder, "coin " + std::to_string(RandomInt(0, 9)), 1.0f);
  }

  void Coin::Update(float)
  {
    if (m_charges <= 0.0f)
      m_active = false;
  }

  void Explosive::Apply(GameObject *player)
  {
    if (PlayerController *controller = PlayerController::OfObject(player))
      controller->m_combat.GiveExplosiveBullets();
    // Spends the single charge (1 becomes 0), so the next Update clears m_active, even if the
    // player had no controller.
    m_charges -= 1.0f;
    Combat::PlayOneShot(player, "Pickup_Explosive", 1.0f);
  }

  void Explosive::Update(float)
  {
    if (m_charges <= 0.0f)
      m_active = false;
  }

  namespace PowerUps
  {
    const char *TypeName(int kind)
    {
      // The index is the kind number; PowerupPickup relies on 2 being the coin.
      static const char *const names[] = {"Shield", "DamageBoost", "Coin", "Explosive", "MiniMe"};
      return kind >= 0 && kind < 5 ? names[kind] : nullptr;
    }

    // The caller owns the result. An unknown kind, an unregistered type and a type without New all
    // give null.
    PowerUp *Create(int kind)
    {
      const char *name = TypeName(kind);
      TypeInfo *type = name ? TypeRegistry::FindType(name) : nullptr;
      void *made = type && type->New ? type->New() : nullptr;
      if (!made)
      {
        Trace(TRACE_WARNING, "No power-up of kind %d (%s) can be made", kind, name ? name : "outside the table");
        return nullptr;
      }
      // Every power-up type derives from PowerUp alone, so the object starts
      // at its PowerUp part.
      return static_cast<PowerUp *>(made);
    }
  }
}
