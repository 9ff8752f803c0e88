/*
 * Supplies the bodies of the match's player and sprite hooks: each function here is stored as a
 * pointer in the shared MatchSeams table, and callers pass only a GameObject. The player functions
 * reach the components through one lookup that turns a null object or an object without a player
 * controller into null, so they fail softly by returning false or -1 or by doing nothing. The two
 * sprite functions treat a missing object or sprite the same way.
 */
#include "components/match/MatchWiring.h"

#include "components/combat/players/PlayerController.h"
#include "components/combat/pickups/PowerUp.h"
#include "components/graphics/AniSprite.h"
#include "components/graphics/Sprite.h"
#include "components/match/MatchSeams.h"
#include "components/match/round/MatchTypes.h"
#include "engine/math/Vec2.h"
#include "modules/meta/Enums.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    PlayerController *Controller(GameObject *player)
    {
      return player ? player->GetComponent<PlayerController>(EComponent::PlayerController) : nullptr;
    }

    // Writes the health only on success; on false the caller's variable keeps its old value. The
    // pointer itself must not be null.
    bool PlayerHealth(GameObject *player, int *health)
    {
      PlayerController *controller = Controller(player);
      if (!controller)
        return false;
      *health = controller->CurrentHealth();
      return true;
    }

    bool KillPlayer(GameObject *player)
    {
      PlayerController *controller = Controller(player);
      if (!controller)
        return false;
      controller->m_combat.Kill(-1);
      return true;
    }

    // Returns the player number, or -1. The match-wide modifiers come first and need no player
    // number, so they can already be in force when a bad number or a null loadout makes this
    // return -1.
    int ApplyModifiers(GameObject *player, int modA, int modB, const int *loadout)
    {
      PlayerController *controller = Controller(player);
      if (!controller)
        return -1;
      CombatController &combat = controller->m_combat;
      // The weapon hand-over carries the explosive flag and doubles the damage.
      if (modB == static_cast<int>(GameMod::Shotguns))
        combat.GiveWeapon(static_cast<int>(EWeapons::Shotgun));
      else if (modB == static_cast<int>(GameMod::Missiles))
        combat.GiveWeapon(static_cast<int>(EWeapons::Missile));
      if (modA == static_cast<int>(GameMod::ExplosiveBullets))
        combat.GiveExplosiveBullets();
      int number = controller->playerNum;
      if (!IsPlayerNumber(number) || !loadout)
        return -1;
      // The loadout is indexed by player number and holds a set of bits, so one player can get
      // several items from the tests below.
      int bits = loadout[number];
      if (bits & static_cast<int>(LoadoutItem::BonusShields))
      {
        // The ceiling rises before the refill: a maximum of 100 becomes 150, and the shields then
        // start at 150.
        combat.m_maxShields += 50.0f;
        combat.m_shields = combat.m_maxShields;
        combat.m_shieldDamaged = false;
      }
      if (bits & static_cast<int>(LoadoutItem::ExplosiveBullets))
        combat.GiveExplosiveBullets();
      if (bits & static_cast<int>(LoadoutItem::DoubleDamage))
        combat.GiveDoubleDamage();
      return number;
    }

    void StartSpawnBlink(GameObject *player)
    {
      if (PlayerController *controller = Controller(player))
        controller->m_spawnBlinkOn = true;
    }

    void EmpowerJuggernaut(GameObject *player)
    {
      PlayerController *controller = Controller(player);
      if (!controller)
        return;
      // The controller holds one power-up at a time, so the old one is freed before its pointer is
      // overwritten.
      delete controller->m_powerUp;
      controller->m_powerUp = new DamageBoost();
      // Applying may create objects and move the pools: find the player again after.
      Handle self = player->m_self;
      // Handle and space are copied out before Apply, because the player pointer may be stale
      // afterwards and could not be used to read them.
      GameSpace *space = player->m_space;
      PowerUp *boost = controller->m_powerUp;
      boost->Apply(player);
      GameObject *again = space ? space->GetObject(self) : nullptr;
      if (PlayerController *still = Controller(again))
      {
        still->m_combat.m_hitPoints += 50.0f;
        still->m_combat.m_shields += 50.0f;
      }
    }

    bool SetFrameRange(GameObject *object, int first, int last)
    {
      AniSprite *sprite = object ? object->GetComponent<AniSprite>(EComponent::AniSprite) : nullptr;
      // Negative frames are refused before the casts, where -1 would turn into a huge unsigned
      // frame number. The order of first and last is not checked.
      if (!sprite || first < 0 || last < 0)
        return false;
      sprite->SetStartFrame(static_cast<unsigned>(first));
      sprite->SetEndFrame(static_cast<unsigned>(last));
      return true;
    }

    void SetSpriteTexture(GameObject *object, const char *texture)
    {
      if (Sprite *sprite = object ? object->GetComponent<Sprite>(EComponent::Sprite) : nullptr)
        sprite->SetTexture(texture ? texture : "");
    }
  }

  // The functions above are local to this source file, so these pointers are the only way to them
  // from outside. Running this again stores the same pointers.
  void InstallMatchPlayerSeams()
  {
    MatchSeams &seams = GetMatchSeams();
    seams.playerHealth = &PlayerHealth;
    seams.killPlayer = &KillPlayer;
    seams.applyModifiers = &ApplyModifiers;
    seams.startSpawnBlink = &StartSpawnBlink;
    seams.empowerJuggernaut = &EmpowerJuggernaut;
    seams.setFrameRange = &SetFrameRange;
    seams.setSpriteTexture = &SetSpriteTexture;
  }
}
