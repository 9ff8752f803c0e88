/*
 * Puts players and pickups into the level. UpdatePlayers creates everyone on its first call and
 * afterwards refills empty player slots after a wait; each new player goes through ApplyModifiers,
 * which hands out the round's modifiers and then the player's own loadout. A random pickup runs
 * from RandomPickup through SpawnItemSet, which draws the archetype, to SpawnItem, which creates
 * it, sets its collision group and places it.
 */
#include "components/match/round/Level1_Logic.h"

#include "components/combat/players/PlayerController.h"
#include "components/match/MatchObjects.h"
#include "components/physics/RigidBody.h"
#include "engine/debug/TraceLog.h"
#include "engine/math/Random.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <cstring>

namespace Framework
{
  namespace
  {
    const char *const PLAYER_ARCHETYPES[MATCH_PLAYERS] = {"Player1", "Player2", "Player3", "Player4"};
  }

  void Level1_Logic::UpdatePlayers(float dt)
  {
    if (!m_space)
      return;
    int count = PlayerCount();
    if (firstSpawn)
    {
      for (int i = 0; i < count; ++i)
      {
        GameObject *player = m_space->CreateObject(PLAYER_ARCHETYPES[i]);
        // The handle is stored before the modifiers run and looked up again for placing, since
        // giving weapons or power-ups may create objects and move the pools.
        players[i] = player ? player->m_self : Handle::null;
        ApplyModifiers(player);
        MatchObjects::Place(m_space->GetObject(players[i]), spawnPoints[i]);
      }
      firstSpawn = false;
      return;
    }
    for (int i = 0; i < count; ++i)
    {
      // Drawn for living players too, so the number of draws per frame does not depend on who is
      // dead. Moving it below the check would change the random sequence.
      int r = RandomInt(0, 5);
      if (players[i] != Handle::null)
        continue;
      if (respawnTimers[i] <= 0.0f)
      {
        GameObject *player = m_space->CreateObject(PLAYER_ARCHETYPES[i]);
        players[i] = player ? player->m_self : Handle::null;
        MatchObjects::Place(player, spawnPoints[r]);
        ApplyModifiers(player);
        // Refilled even when the creation failed, so the next attempt comes a full wait later and
        // not on the next frame.
        respawnTimers[i] = RESPAWN_TIME;
        if (PlayerController *controller = PlayerController::OfObject(m_space->GetObject(players[i])))
          controller->m_spawnBlinkOn = true;
      }
      else
        respawnTimers[i] -= dt;
    }
  }

  void Level1_Logic::ApplyModifiers(GameObject *player)
  {
    PlayerController *controller = PlayerController::OfObject(player);
    if (!controller)
      return;
    CombatController &combat = controller->m_combat;
    // The weapon hand-over carries the explosive flag and doubles the damage.
    if (modB == static_cast<int>(GameMod::Shotguns))
      combat.GiveWeapon(static_cast<int>(EWeapons::Shotgun));
    else if (modB == static_cast<int>(GameMod::Missiles))
      combat.GiveWeapon(static_cast<int>(EWeapons::Missile));
    if (modA == static_cast<int>(GameMod::ExplosiveBullets))
      combat.GiveExplosiveBullets();
    // The round's modifiers above need no player number; the loadout is an array index, so the
    // number is checked first.
    int number = controller->playerNum;
    if (!IsPlayerNumber(number))
      return;
    // The items are independent bits: 5 is 1 + 4, which gives bonus shields and double damage but
    // no explosive bullets.
    int bits = loadout[number];
    if (bits & static_cast<int>(LoadoutItem::BonusShields))
    {
      // The maximum is raised before the fill, so the player starts with the extra 50 already
      // charged.
      combat.m_maxShields += 50.0f;
      combat.m_shields = combat.m_maxShields;
      combat.m_shieldDamaged = false;
      Trace(TRACE_DEBUG, "Gave player %d bonus shields!", number);
    }
    if (bits & static_cast<int>(LoadoutItem::ExplosiveBullets))
    {
      combat.GiveExplosiveBullets();
      Trace(TRACE_DEBUG, "Gave player %d explosive bullets!", number);
    }
    if (bits & static_cast<int>(LoadoutItem::DoubleDamage))
    {
      combat.GiveDoubleDamage();
      Trace(TRACE_DEBUG, "Gave player %d double damage!", number);
    }
  }

  void Level1_Logic::RandomPickup()
  {
    // Three draws in this order: x, y, then the height it falls from.
    int x = RandomInt(-600, 600);
    int y = RandomInt(-200, 200);
    int z = RandomInt(150, 200);
    SpawnItemSet(Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
  }

  void Level1_Logic::SpawnItemSet(Vec3 position)
  {
    // Repeated names are the weights: AutoPickup and ShotgunPickup come up 3 times in 16, the
    // missile and explosive pickups once. The draw below must match the table's size.
    static const char *const ITEMS[16] = {
        "AutoPickup",           "AutoPickup",           "ShotgunPickup",        "ShotgunPickup",
        "PowerUpPickup_Damage", "PowerUpPickup_Damage", "PowerUpPickup_Shield", "PowerUpPickup_Shield",
        "PowerUpPickup_Explosive", "ShotgunPickup",     "CoinPickup",           "CoinPickup",
        "MissilePickup",        "AutoPickup",           "CoinBall",             "CoinBall"};
    SpawnItem(ITEMS[RandomInt(0, 15)], position);
    // Both modifiers may be Coins, which gives two extra drops of four coins, eight in all.
    int coinMods = (modA == static_cast<int>(GameMod::Coins)) + (modB == static_cast<int>(GameMod::Coins));
    for (int i = 0; i < coinMods; ++i)
      SpawnCoins(position);
  }

  void Level1_Logic::SpawnItem(const char *archetype, Vec3 position)
  {
    if (!m_space || !archetype)
      return;
    GameObject *item = m_space->CreateObject(archetype);
    if (!item)
      return;
    // Coin archetypes carry a circle collider, the others are asked for a box. An item without the
    // expected collider keeps its own collision group and is still placed.
    RigidBody *collider = nullptr;
    const char *group = "NonCollide";
    if (std::strcmp(archetype, "CoinPickup") == 0)
      collider = item->GetComponent<RigidBody>(EComponent::CircleCollider);
    else if (std::strcmp(archetype, "CoinBall") == 0)
    {
      collider = item->GetComponent<RigidBody>(EComponent::CircleCollider);
      group = "Resolve";
    }
    else
      collider = item->GetComponent<RigidBody>(EComponent::BoxCollider);
    if (collider)
      collider->SetCollisionGroup(group);
    MatchObjects::Place(item, position);
  }

  void Level1_Logic::SpawnCoins(Vec3 position) { SpawnCoinsEx(position, 4); }

  void Level1_Logic::SpawnCoinsEx(Vec3 position, int count)
  {
    for (int i = 0; i < count; ++i)
      SpawnItem("CoinPickup", position);
  }
}
