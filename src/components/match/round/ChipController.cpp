#include "components/match/round/ChipController.h"

#include "components/combat/players/PlayerController.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/round/RoundController.h"
#include "components/transform/Transform.h"
#include "modules/functionbinding/Function.h"
#include "systems/metrics/MetricsData.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <algorithm>

namespace Framework
{
  namespace
  {
    // Where the player died: its object is still there (destroyed at the end
    // of the frame) while the death is announced; the origin without one.
    Vec3 WhereDied(GameSpace *space, int player)
    {
      ObjectPool *pool = space ? space->GetComponentPool(EComponent::PlayerController) : nullptr;
      for (std::uint32_t i = 0; pool && i < pool->Count(); ++i)
      {
        auto *controller = pool->GetAs<PlayerController>(i);
        if (controller->playerNum != player || !controller->m_combat.m_dead)
          continue;
        GameObject *owner = controller->GetOwner();
        if (auto *transform = owner ? owner->GetComponent<Transform>(EComponent::Transform) : nullptr)
          return transform->GetTranslation();
      }
      return Vec3(0.0f, 0.0f, 0.0f);
    }
  }

  void ChipController::Initialize()
  {
    GameSpace *space = m_space;
    if (!space)
      return;
    HookManager &hooks = space->GetHooks();
    hooks.Connect(Events::LogicUpdate, m_self, BindFunction<&ChipController::LogicUpdate>());
    hooks.Connect(Events::GivePlayerChip, m_self, BindFunction<&ChipController::GivePlayerChip>());
    hooks.Connect(Events::PlayerDied, m_self, BindFunction<&ChipController::OnPlayerDied>());
    hooks.Connect(Events::JuggDied, m_self, BindFunction<&ChipController::OnJuggDied>());
    hooks.Connect(Events::RoundStart, m_self, BindFunction<&ChipController::OnRoundStart>());
    hooks.Connect(Events::RoundOver, m_self, BindFunction<&ChipController::OnRoundOver>());
    hooks.Connect(Events::FFAAwards, m_self, BindFunction<&ChipController::FFAAwards>());
    hooks.Connect(Events::JuggAwards, m_self, BindFunction<&ChipController::JuggAwards>());
    hooks.Connect(Events::SDAwards, m_self, BindFunction<&ChipController::SDAwards>());
    if (GameObject *owner = GetOwner())
      m_levelLogic = owner->GetComponentHandle(EComponent::Level1_Logic);
    m_suddenDeathWinner = -1;
  }

  void ChipController::Remove()
  {
    // Only the per-frame hook goes; the others stay connected and are skipped
    // once the component is gone.
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  void ChipController::LogicUpdate(float) {}

  void ChipController::GivePlayerChip(int player, int chips)
  {
    if (IsPlayerNumber(player))
      m_chips[player] += chips;
  }

  void ChipController::OnPlayerDied(int player, int killer)
  {
    // Deaths outside a running round (the end-of-round kill of everyone, the
    // lobby) are not the players' doing.
    GameObject *owner = GetOwner();
    RoundController *round = owner ? owner->GetComponent<RoundController>(EComponent::RoundController) : nullptr;
    if (!round || round->m_state != RoundController::STATE_IN_ROUND)
      return;
    if (!IsPlayerNumber(player))
      return;
    ++m_totalDeaths[player];
    ++m_roundDeaths[player];
    // The statistics file counts the deaths the match counts, from here, so
    // its "Deaths:" and the game-over figures agree.
    Vec3 at = WhereDied(m_space, player);
    MetricsData death;
    death.player = player;
    death.kind = MetricsData::KIND_DEATH;
    death.c = static_cast<int>(at.x);
    death.d = static_cast<int>(at.y);
    SendMetric(death);
    // A self-kill counts as a kill of one's own: the figures show what happened.
    // The kill record goes with the count, so "Kills:" in the statistics file
    // is the game-over screen's "Total Kills".
    if (IsPlayerNumber(killer))
    {
      ++m_totalKills[killer];
      ++m_roundKills[killer];
      MetricsData kill;
      kill.player = killer;
      kill.kind = MetricsData::KIND_KILL;
      kill.a = 15;
      SendMetric(kill);
    }
  }

  void ChipController::OnJuggDied(int, float) {}

  void ChipController::OnRoundStart()
  {
    std::fill(std::begin(m_roundKills), std::end(m_roundKills), 0);
    std::fill(std::begin(m_roundDeaths), std::end(m_roundDeaths), 0);
    std::fill(std::begin(m_roundItTime), std::end(m_roundItTime), 0.0f);
    std::fill(std::begin(m_roundAliveTime), std::end(m_roundAliveTime), 0.0f);
    m_suddenDeathWinner = -1;
  }

  void ChipController::OnRoundOver()
  {
    // Every player's juggernaut time of the round joins the match total, not
    // only the one holding the role at the end: the role changes hands, and
    // the time of earlier holders would otherwise never reach "Tagged Time".
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      m_totalItTime[i] += m_roundItTime[i];
    Level1_Logic *logic = m_space ? m_space->GetHandles().GetAs<Level1_Logic>(m_levelLogic) : nullptr;
    if (!logic)
      return;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      if (logic->juggernaut[i])
      {
        logic->juggernautTime = 0.0f;
        break;
      }
  }

  void ChipController::Award(const float *figures)
  {
    float best = 0.0f;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      best = std::max(best, figures[i]);
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      if (figures[i] >= best && figures[i] > 0.0f)
        m_chips[i] += 2;
  }

  void ChipController::FFAAwards()
  {
    float kills[MATCH_PLAYERS];
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      kills[i] = static_cast<float>(m_roundKills[i]);
    Award(kills);
  }

  void ChipController::JuggAwards() { Award(m_roundItTime); }

  void ChipController::SDAwards()
  {
    if (!IsPlayerNumber(m_suddenDeathWinner))
      return;
    m_chips[m_suddenDeathWinner] += 2;
    m_suddenDeathWinner = -1;
  }

  int ChipController::GetPlayerChips(int player) { return IsPlayerNumber(player) ? m_chips[player] : 0; }
}
