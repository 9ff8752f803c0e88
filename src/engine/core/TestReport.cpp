/*
 * Builds one log line about the running match by looking through the engine's spaces for a round
 * controller whose owner is alive. The round's own numbers open the line, and components on the
 * same owner add a named group of per-player values each. The first such controller ends the
 * search, and nothing is changed or kept between calls.
 */
#include "engine/core/TestReport.h"

#include <cstdio>
#include <type_traits>

#include "components/match/round/ChipController.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/round/RoundController.h"
#include "engine/core/Engine.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    // Reads MATCH_PLAYERS elements, so the array must be at least that long. Four int chips of 3,
    // 0, 1 and 2 append " chips 3 0 1 2"; floating values get two decimals.
    template <typename T>
    void Figures(std::string &out, const char *name, const T *values)
    {
      out += ' ';
      out += name;
      for (int i = 0; i < MATCH_PLAYERS; ++i)
      {
        char text[32];
        if constexpr (std::is_floating_point_v<T>)
          std::snprintf(text, sizeof text, " %.2f", static_cast<double>(values[i]));
        else
          std::snprintf(text, sizeof text, " %d", static_cast<int>(values[i]));
        out += text;
      }
    }
  }

  std::string MatchReport()
  {
    if (!g_Engine)
      return "no match";
    for (GameSpace *space : g_Engine->GetSpaces())
    {
      ObjectPool *pool = space->GetComponentPool(EComponent::RoundController);
      if (!pool)
        continue;
      // A pool may hold controllers whose owner is gone or dead; they are passed over and the
      // search goes on.
      for (std::uint32_t i = 0; i < pool->Count(); ++i)
      {
        RoundController *round = pool->GetAs<RoundController>(i);
        GameObject *owner = round->GetOwner();
        if (!owner || !owner->m_alive)
          continue;
        char head[96];
        std::snprintf(head, sizeof head, "round %d state %d mode %d", round->m_round, round->m_state, round->m_mode);
        std::string out = head;
        // An owner without this component still gets a report, just without these groups.
        if (ChipController *chips = owner->GetComponent<ChipController>(EComponent::ChipController))
        {
          Figures(out, "chips", chips->m_chips);
          Figures(out, "kills", chips->m_totalKills);
          Figures(out, "deaths", chips->m_totalDeaths);
          Figures(out, "roundkills", chips->m_roundKills);
          Figures(out, "rounddeaths", chips->m_roundDeaths);
          Figures(out, "rounditime", chips->m_roundItTime);
          out += " sdwinner " + std::to_string(chips->m_suddenDeathWinner);
        }
        if (Level1_Logic *logic = owner->GetComponent<Level1_Logic>(EComponent::Level1_Logic))
        {
          Figures(out, "coins", logic->coins);
          Figures(out, "totalcoins", logic->totalCoins);
        }
        return out;
      }
    }
    return "no match";
  }
}
