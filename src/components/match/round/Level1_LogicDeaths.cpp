#include "components/match/round/Level1_Logic.h"

#include "components/combat/effects/FollowTarget.h"
#include "components/combat/pickups/PowerUp.h"
#include "components/combat/players/PlayerController.h"
#include "components/match/MatchObjects.h"
#include "components/match/round/RoundController.h"
#include "components/transform/Transform.h"
#include "engine/math/Random.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    constexpr int KILL_BOUNTY = 200;
    constexpr int JUGGERNAUT_BOUNTY = 750;
    // Bounds the search for a living juggernaut: with every listed object
    // gone the draw would never end.
    constexpr int JUGGERNAUT_DRAWS = 64;
  }

  void Level1_Logic::OnPlayerDied(int player, int killer)
  {
    if (!IsPlayerNumber(player) || player > numOfPlayers)
      return;
    // A self-kill is a death without a killer for the coins and the role: it
    // pays no bounty and does not hand the juggernaut back to its holder.
    // (The chip controller still counts it as a kill.)
    bool hasKiller = IsPlayerNumber(killer) && killer != player;
    if (RandomInt(0, 3) == 0)
    {
      int b = RandomInt(0, 1);
      const char *sound = IsPlayerNumber(killer) ? (b == 1 ? "crowd_approve00" : "crowd_approve02")
                                                 : (b == 1 ? "crowd_disapprove00" : "crowd_disapprove01");
      MatchObjects::PlaySound(m_space, soundEmitter, sound);
    }
    players[player] = Handle::null;
    RoundController *round = Round();
    if (hasKiller && round && round->m_state == RoundController::STATE_IN_ROUND)
      coins[killer] += KILL_BOUNTY;
    if (juggernaut[player])
    {
      juggernaut[player] = false;
      if (hasKiller)
      {
        juggernaut[killer] = true;
        if (m_space)
          m_space->GetHooks().Call(Events::GivePlayerCoins, killer, JUGGERNAUT_BOUNTY);
        MakeJuggernaut();
      }
      if (m_space)
        m_space->GetHooks().Call(Events::JuggDied, player, juggernautTime);
      juggernautTime = 0.0f;
    }
    else if (hasKiller && juggernaut[killer])
      ++juggernautKills[killer];
    if (!shaking)
    {
      shakeTime = 0.25f;
      shakeMagnitude = 20.0f;
      shaking = true;
    }
  }

  void Level1_Logic::MakeJuggernaut()
  {
    if (!m_space)
      return;
    int j = -1;
    for (int i = 0; i < MATCH_PLAYERS && j < 0; ++i)
      if (juggernaut[i])
        j = i;
    bool anyListed = false;
    for (Handle player : players)
      anyListed = anyListed || player != Handle::null;
    if (!anyListed)
      return;
    if (j < 0)
    {
      bool anyLiving = false;
      for (int i = 0; i < MATCH_PLAYERS; ++i)
        anyLiving = anyLiving || Player(i) != nullptr;
      if (!anyLiving)
        return;
      // Random draws first, as the role is meant to fall; a bounded number of
      // them, then the first living player, so the search always ends.
      for (int draw = 0; draw < JUGGERNAUT_DRAWS && j < 0; ++draw)
      {
        int candidate = RandomInt(0, 3);
        if (Player(candidate))
          j = candidate;
      }
      for (int i = 0; i < MATCH_PLAYERS && j < 0; ++i)
        if (Player(i))
          j = i;
      juggernaut[j] = true;
    }
    GameObject *holder = Player(j);
    if (!holder)
    {
      juggernaut[j] = false;
      return;
    }
    if (PlayerController *controller = PlayerController::OfObject(holder))
    {
      controller->GivePowerUp(new DamageBoost());
      // Applying may have created objects and moved the pools: find the player again.
      if (PlayerController *still = PlayerController::OfObject(Player(j)))
      {
        still->m_combat.m_hitPoints += 50.0f;
        still->m_combat.m_shields += 50.0f;
      }
    }
    holder = Player(j);
    Transform *holderTransform = holder ? holder->GetComponent<Transform>(EComponent::Transform) : nullptr;
    Vec3 at = holderTransform ? holderTransform->GetTranslation() : Vec3();
    GameObject *effect = MatchObjects::CreateAt(m_space, "jugg_effect", at);
    holder = Player(j);
    if (effect && holder)
    {
      Handle target = holder->GetComponentHandle(EComponent::Transform);
      if (auto *aura = effect->GetComponent<JuggernautEffect>(EComponent::JuggernautEffect))
        aura->m_target = target;
      if (auto *follower = effect->GetComponent<FollowTarget>(EComponent::FollowTarget))
        follower->m_target = target;
    }
  }

  void Level1_Logic::KillAllPlayers()
  {
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      if (PlayerController *controller = PlayerController::OfObject(Player(i)))
        controller->m_combat.Kill(-1);
  }
}
