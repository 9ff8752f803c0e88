/*
 * Turns a pattern number into a timed series of permanent colour changes sent to the light groups.
 * SetLightPattern whitens the groups and loads the pattern's run and step times; LogicUpdate
 * counts both down and calls RunStep whenever a step is due. The patterns differ only in which
 * colours go to which group bits, and the score-based one works these out from the chip and round
 * controllers on the same object. m_leader is shared state: pattern 2 and the start of pattern 4
 * set it, while pattern 3 shows whichever leader was found last.
 */
#include "components/match/lights/LightPatternController.h"

#include <algorithm>

#include "components/match/lights/BlockLights.h"
#include "components/match/round/ChipController.h"
#include "components/match/round/RoundController.h"
#include "engine/hooks/Events.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    // Run time and step length of patterns 0..4.
    struct PatternTiming
    {
      // The run is the whole length in seconds, the first step the wait before the first change
      // and the step the wait between later ones. Pattern 3 runs for 10 seconds, changing after 1
      // second and then about every half second.
      float run;
      float firstStep;
      float step;
    };
    constexpr PatternTiming TIMINGS[5] = {
        {7.0f, 0.15f, 0.15f}, {10.0f, 0.15f, 0.15f}, {90.0f, 1.0f, 1.0f}, {10.0f, 1.0f, 0.5f}, {90.0f, 1.0f, 0.5f}};

    const LightColor PLAYER_COLORS[MATCH_PLAYERS] = {
        {0.1f, 1.0f, 0.1f, 0.8f}, {1.0f, 0.1f, 0.1f, 0.8f}, {1.0f, 0.1f, 1.0f, 0.8f}, {0.1f, 0.1f, 1.0f, 0.8f}};

    // Bits a pattern-2 mask can hold: the running bit is 32-bit unsigned.
    constexpr int SHARE_STEPS = 33;
  }

  LightColor PlayerLightColor(int player)
  {
    return IsPlayerNumber(player) ? PLAYER_COLORS[player] : LightColor{1.0f, 1.0f, 1.0f, 0.8f};
  }

  void LightPatternController::Initialize()
  {
    if (m_space)
    {
      HookManager &hooks = m_space->GetHooks();
      hooks.Connect(Events::LogicUpdate, m_self, BindFunction<&LightPatternController::LogicUpdate>());
      hooks.Connect(Events::SetLightPattern, m_self, BindFunction<&LightPatternController::SetLightPattern>());
    }
    m_pattern = 2;
    // With no time remaining nothing plays until SetLightPattern is called, although the pattern
    // number is already 2.
    m_remaining = 0.0f;
    m_step = 0.0f;
    m_phase = false;
  }

  void LightPatternController::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  ChipController *LightPatternController::Chips()
  {
    GameObject *owner = GetOwner();
    return owner ? owner->GetComponent<ChipController>(EComponent::ChipController) : nullptr;
  }

  RoundController *LightPatternController::Rounds()
  {
    GameObject *owner = GetOwner();
    return owner ? owner->GetComponent<RoundController>(EComponent::RoundController) : nullptr;
  }

  void LightPatternController::Send(unsigned mask, const LightColor &color)
  {
    if (!m_space)
      return;
    LightingEventArgs args;
    // Permanent, so the last colours stay on the lights when the run ends; nothing here switches
    // them back.
    args.permanent = true;
    args.settings.color = color;
    // Must be set, since new settings default to a fade, which would move the intensity away from
    // the given colour's.
    args.settings.fx = BlockLights::FX_STATIC;
    m_space->GetHooks().Call(Events::LightingEvent, mask, args);
  }

  void LightPatternController::SetLightPattern(int pattern)
  {
    m_pattern = pattern;
    Send(EVERY_GROUP, LightColor{1.0f, 1.0f, 1.0f, 0.8f});
    // A number outside 0 to 4 only whitens the groups. Time left from an earlier run still counts
    // down, but its steps then do nothing.
    if (pattern < 0 || pattern > 4)
      return;
    m_remaining = TIMINGS[pattern].run;
    m_step = TIMINGS[pattern].firstStep;
    m_phase = false;
    if (pattern == 4)
    {
      // The first strictly greater count wins, so ties go to the lower number.
      if (ChipController *chips = Chips())
      {
        // The leader is chosen once, when the pattern starts, and from the chip counts, unlike the
        // round figures that ComputeShares uses. Without a chip controller the earlier leader
        // stays.
        m_leader = 0;
        for (int i = 1; i < MATCH_PLAYERS; ++i)
          if (chips->m_chips[i] > chips->m_chips[m_leader])
            m_leader = i;
      }
    }
  }

  void LightPatternController::LogicUpdate(float dt)
  {
    m_remaining -= dt;
    if (m_remaining <= 0.0f)
      return;
    m_step -= dt;
    if (m_step > 0.0f)
      return;
    RunStep();
    // The wait starts afresh rather than carrying over the overshoot, so a long frame gives one
    // step and not several to catch up.
    if (m_pattern >= 0 && m_pattern <= 4)
      m_step = TIMINGS[m_pattern].step;
  }

  // The phase decides which half gets which colour and flips after each call, so calling this at
  // every step makes the two colours trade places.
  void LightPatternController::SendHalves(const LightColor &first, const LightColor &second)
  {
    Send(m_phase ? ODD_GROUPS : EVEN_GROUPS, first);
    Send(m_phase ? EVEN_GROUPS : ODD_GROUPS, second);
    m_phase = !m_phase;
  }

  void LightPatternController::RunStep()
  {
    const LightColor white{1.0f, 1.0f, 1.0f, 1.0f};
    switch (m_pattern)
    {
    case 0:
      SendHalves(white, LightColor{1.0f, 1.0f, 0.0f, 1.0f});
      break;
    case 1:
      SendHalves(white, PLAYER_COLORS[RandomInt(0, MATCH_PLAYERS - 1)]);
      break;
    case 2:
    {
      // The shares are worked out anew at each step, so the lights follow the score during the
      // run. With nothing to share, the groups keep their last colours.
      if (!ComputeShares())
        break;
      unsigned masks[MATCH_PLAYERS];
      int counts[MATCH_PLAYERS];
      ShareMasks(masks, counts);
      // A player without steps is skipped. One with a single step can still have an empty mask,
      // which matches no group.
      for (int i = 0; i < MATCH_PLAYERS; ++i)
        if (counts[i] != 0)
          Send(masks[i], PLAYER_COLORS[i]);
      break;
    }
    case 3:
    {
      LightColor leader = PlayerLightColor(m_leader);
      LightColor dim = leader;
      // The player colours have intensity 0.8, so the dimmed half sits at 0.5.
      dim.a -= 0.3f;
      SendHalves(dim, leader);
      break;
    }
    case 4:
    {
      LightColor leader = PlayerLightColor(m_leader);
      LightColor dim = leader;
      // Lowered by a whole point the intensity would go below zero: held at 0.
      dim.a = std::max(0.0f, dim.a - 1.0f / static_cast<float>(RandomInt(1, 5)));
      SendHalves(dim, leader);
      break;
    }
    default:
      break;
    }
  }

  bool LightPatternController::ComputeShares()
  {
    for (float &share : m_shares)
      share = 0.0f;
    ChipController *chips = Chips();
    RoundController *rounds = Rounds();
    if (!chips || !rounds)
      return false;
    float values[MATCH_PLAYERS] = {};
    const int mode = rounds->m_mode;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      // The mode picks the figure: kills, time as "it" or time alive. Any other mode returns false
      // with the shares at 0 and the leader unchanged.
      if (mode == static_cast<int>(GameMode::FreeForAll))
        values[i] = static_cast<float>(chips->m_roundKills[i]);
      else if (mode == static_cast<int>(GameMode::DeathTag))
        values[i] = chips->m_roundItTime[i];
      else if (mode == static_cast<int>(GameMode::SuddenDeath))
        values[i] = chips->m_roundAliveTime[i];
      else
        return false;
    }
    float sum = 0.0f;
    for (float value : values)
      sum += value;
    // Nothing scored yet: no share to show. Sudden death is tested too, so a
    // zero sum never becomes a NaN share.
    if (!(sum > 0.0f))
      return false;
    m_leader = 0;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      m_shares[i] = values[i] / sum;
      // Strictly greater, so a tie goes to the lower player number.
      if (values[i] > values[m_leader])
        m_leader = i;
    }
    return true;
  }

  void LightPatternController::ShareMasks(unsigned masks[MATCH_PLAYERS], int counts[MATCH_PLAYERS]) const
  {
    unsigned bit = 0;
    int steps = 0;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      masks[i] = 0;
      float share = m_shares[i];
      // A share is 0..1; anything else (never expected) lights nothing.
      counts[i] = share > 0.0f && share <= 1.0f ? static_cast<int>(share * static_cast<float>(SHARE_STEPS)) : 0;
      // bit and steps carry on from player to player, so the runs never overlap. The limit of 33
      // is the empty first step plus 32 bits; going on past it would start again at bit 0, as the
      // shift out of bit 31 leaves zero.
      for (int n = 0; n < counts[i] && steps < SHARE_STEPS; ++n, ++steps)
      {
        masks[i] |= bit;
        bit = bit == 0 ? 1u : bit << 1;
      }
    }
  }
}
