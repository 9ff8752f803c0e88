#pragma once

#include "components/match/round/MatchTypes.h"
#include "engine/math/Vec4.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  class ChipController;
  class RoundController;

  // The light colours of players 1 to 4 (green, red, magenta, blue); a
  // number outside 0..3 answers white.
  LightColor PlayerLightColor(int player);

  // Plays timed patterns over the arena's light groups on "SetLightPattern":
  // alternating halves (0: white and yellow, 1: white and a random player's
  // colour), each player's share of the round score (2), and the leader's
  // colour (3 and 4). It sits on the match object beside the round and chip
  // controllers, whose figures it reads.
  class LightPatternController : public GameComponent
  {
  public:
    static constexpr unsigned EVERY_GROUP = 0xffffffffu;
    static constexpr unsigned EVEN_GROUPS = 0x55555555u;
    static constexpr unsigned ODD_GROUPS = 0xaaaaaaaau;

    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void SetLightPattern(int pattern);
    // Each player's share of the round score by the round's mode; false
    // (shares 0, leader kept) when there is nothing to share out.
    bool ComputeShares();
    // The group bits of each player for the current shares: consecutive
    // runs from bit 0 up, the first step adding nothing.
    void ShareMasks(unsigned masks[MATCH_PLAYERS], int counts[MATCH_PLAYERS]) const;

    int m_pattern = 2;
    float m_remaining = 0.0f;
    float m_step = 0.0f;
    bool m_phase = false;
    float m_shares[MATCH_PLAYERS] = {};
    int m_leader = 0;

  private:
    void RunStep();
    void SendHalves(const LightColor &first, const LightColor &second);
    void Send(unsigned mask, const LightColor &color);
    ChipController *Chips();
    RoundController *Rounds();
  };
}
