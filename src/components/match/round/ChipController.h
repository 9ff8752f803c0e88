#pragma once

#include "components/match/round/MatchTypes.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // The match score: chips, and per player the kills, deaths and mode
  // figures of the round and of the whole match that the results screens
  // show and the awards are decided by.
  class ChipController : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void GivePlayerChip(int player, int chips);
    void OnPlayerDied(int player, int killer);
    void OnJuggDied(int player, float seconds);
    void OnRoundStart();
    void OnRoundOver();
    // Two chips to every player with the most kills this round (none when nobody killed).
    void FFAAwards();
    // Two chips to every player who held the juggernaut role longest this round.
    void JuggAwards();
    // Two chips to the sudden-death survivor, if there was one.
    void SDAwards();

    // 0 for a number outside 0..3.
    int GetPlayerChips(int player);

    Handle m_levelLogic = Handle::null;
    int m_chips[MATCH_PLAYERS] = {};
    int m_totalKills[MATCH_PLAYERS] = {};
    int m_roundKills[MATCH_PLAYERS] = {};
    int m_totalDeaths[MATCH_PLAYERS] = {};
    int m_roundDeaths[MATCH_PLAYERS] = {};
    float m_totalItTime[MATCH_PLAYERS] = {};
    float m_roundItTime[MATCH_PLAYERS] = {};
    int m_suddenDeathWinner = -1;
    float m_roundAliveTime[MATCH_PLAYERS] = {};

  private:
    void Award(const float *figures);
  };
}
