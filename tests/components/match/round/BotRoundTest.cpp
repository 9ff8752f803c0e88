#include "components/GameplayFixture.h"
#include "components/match/round/ChipController.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/round/RoundController.h"
#include "engine/hooks/Events.h"
#include "systems/input/InputManager.h"
#include "systems/input/Skynet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <regex>
#include <string>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  constexpr std::uint16_t PAD_A = 0x1000;

  struct ModeCase
  {
    const char *m_name;
    GameMode m_mode;
    // Each row plays other modifiers, so the three rounds cover most of them.
    GameMod m_first;
    GameMod m_second;
  };

  const ModeCase MODE_CASES[] = {
      {"FreeForAll", GameMode::FreeForAll, GameMod::Coins, GameMod::Shotguns},
      {"DeathTag", GameMode::DeathTag, GameMod::ExplosiveBullets, GameMod::Missiles},
      {"SuddenDeath", GameMode::SuddenDeath, GameMod::LightsOff, GameMod::Coins},
  };

  // The name in test listings.
  void PrintTo(const ModeCase &row, std::ostream *out) { *out << row.m_name; }

  // The bot drives pads 1 to 3 only, so the first player's pad follows a fixed
  // script instead: it walks the eight directions, aims a quarter turn ahead,
  // fires in bursts and presses A now and then. Whatever it meets in the arena
  // is the game's doing, not the script's.
  PadInput ScriptedPad(int frame)
  {
    static const std::int16_t DIRECTIONS[8][2] = {{32767, 0},  {23170, 23170},   {0, 32767},  {-23170, 23170},
                                                  {-32767, 0}, {-23170, -23170}, {0, -32767}, {23170, -23170}};
    const int walk = (frame / 40) % 8;
    const int aim = (walk + 2) % 8;
    PadInput input;
    input.m_lx = DIRECTIONS[walk][0];
    input.m_ly = DIRECTIONS[walk][1];
    input.m_rx = DIRECTIONS[aim][0];
    input.m_ry = DIRECTIONS[aim][1];
    input.m_rightTrigger = frame % 30 < 20 ? 255 : 0;
    input.m_buttons = frame % 90 < 5 ? PAD_A : 0;
    return input;
  }

  // A whole round of one mode in the real arena, four robots played by the pad
  // bot and the scripted first pad, from the level's start through round over
  // to the next round's start. It checks rules and invariants only: the bots'
  // fights differ from run to run.
  class BotRound : public GameplayTest, public testing::WithParamInterface<ModeCase>
  {
  protected:
    GameplayOptions Options() const override
    {
      GameplayOptions options;
      options.m_padBot = true;
      return options;
    }

    GameObject *MatchObject()
    {
      ObjectPool &pool = m_space->GetObjectPool();
      for (std::uint32_t i = 0; i < pool.Count(); ++i)
      {
        auto *object = static_cast<GameObject *>(pool.Get(i));
        if (object->m_alive && object->m_name == "LevelLogic")
          return object;
      }
      return nullptr;
    }
    RoundController *Round()
    {
      GameObject *match = MatchObject();
      return match ? match->GetComponent<RoundController>(EComponent::RoundController) : nullptr;
    }
    Level1_Logic *Logic()
    {
      GameObject *match = MatchObject();
      return match ? match->GetComponent<Level1_Logic>(EComponent::Level1_Logic) : nullptr;
    }
    ChipController *Chips()
    {
      GameObject *match = MatchObject();
      return match ? match->GetComponent<ChipController>(EComponent::ChipController) : nullptr;
    }

    // One frame with the first pad's script applied.
    void PlayFrame()
    {
      SetPad(0, ScriptedPad(m_frame++));
      Step();
    }

    // Frames until the round controller leaves the state (-1 past the limit).
    int FramesIn(int state, float limitSeconds)
    {
      const int limit = static_cast<int>(limitSeconds / Dt());
      for (int frames = 0; frames < limit; ++frames)
      {
        if (Round()->m_state != state)
          return frames;
        PlayFrame();
      }
      return -1;
    }

    // Frames of a state that lasts this long at the fixed step.
    static int FramesOf(float seconds) { return static_cast<int>(std::ceil(seconds / Dt())); }

    void PlayRound(const ModeCase &row);

    int m_frame = 0;
  };

}

void BotRound::PlayRound(const ModeCase &row)
{
  AttachPad(0);
  LoadLevel("Asteroid");
  ASSERT_NE(m_space, nullptr);
  ASSERT_NE(Round(), nullptr) << Log();
  ASSERT_NE(Logic(), nullptr);
  ASSERT_NE(Chips(), nullptr);
  ASSERT_EQ(Field<int>(Logic(), "numOfPlayers"), 4) << "the arena is for four robots";
  ASSERT_NE(m_padBot, nullptr);
  // The lobby switches the bot on when it leaves for the arena.
  m_padBot->m_on = 1;

  // The intro's nine seconds (the level's first frame ran in LoadLevel), then the round start's two.
  EXPECT_EQ(Round()->m_state, RoundController::STATE_INTRO);
  const int intro = FramesIn(RoundController::STATE_INTRO, 12.0f) + 1;
  EXPECT_NEAR(intro, FramesOf(9.0f), 3) << "intro frames";
  ASSERT_EQ(Round()->m_state, RoundController::STATE_ROUND_START);
  const int roundStart = FramesIn(RoundController::STATE_ROUND_START, 4.0f);
  EXPECT_NEAR(roundStart, FramesOf(2.0f), 3) << "round start frames";
  ASSERT_EQ(Round()->m_state, RoundController::STATE_IN_ROUND);

  // The level calls its slot machine in. The test chooses instead: the machine
  // goes (as the level removes it when it cannot choose) and the choice is
  // announced the way the machine does when it flies out, "SetMods" then
  // "SlotFinished".
  int wait = 0;
  while (CountOf("LevelSlotMachine") == 0 && wait++ < 60)
    PlayFrame();
  ASSERT_EQ(CountOf("LevelSlotMachine"), 1) << "the slot phase brings the machine in";
  EXPECT_FALSE(Round()->m_roundRunning) << "the clock waits for the machine";
  for (Handle machine : ObjectsOf("LevelSlotMachine"))
    Object(machine)->Destroy();
  m_space->GetHooks().Call(Events::SetMods, row.m_first, row.m_second);
  m_space->GetHooks().Call(Events::SlotFinished, row.m_mode);
  ASSERT_EQ(Logic()->mode, static_cast<int>(row.m_mode));
  ASSERT_EQ(Round()->m_mode, static_cast<int>(row.m_mode));
  int chipsBefore[MATCH_PLAYERS];
  int coinsBefore[MATCH_PLAYERS];
  for (int i = 0; i < MATCH_PLAYERS; ++i)
  {
    chipsBefore[i] = Chips()->m_chips[i];
    coinsBefore[i] = Logic()->coins[i];
  }

  // The round itself. Deaths and spawns are seen as the level's player
  // handles going and coming; the juggernaut's time is tallied from its flags.
  const bool deathTag = row.m_mode == GameMode::DeathTag;
  const bool suddenDeath = row.m_mode == GameMode::SuddenDeath;
  int deaths[MATCH_PLAYERS] = {};
  int spawns[MATCH_PLAYERS] = {};
  int lastFrameDeaths[MATCH_PLAYERS] = {};
  float itTally[MATCH_PLAYERS] = {};
  int roleChanges = 0;
  int previousHolder = -1;
  int staleFrames[MATCH_PLAYERS] = {};
  bool botPlayed[MATCH_PLAYERS] = {};
  int clock = 0;
  const int clockLimit = FramesOf(93.0f) + 30;
  while (Round()->m_state == RoundController::STATE_IN_ROUND && clock < clockLimit)
  {
    Level1_Logic *logic = Logic();
    Handle before[MATCH_PLAYERS];
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      before[i] = logic->players[i];
    if (deathTag && logic->roundStarted && logic->roundTimer - Dt() > 0.0f)
    {
      int holder = -1;
      for (int i = 0; i < MATCH_PLAYERS && holder < 0; ++i)
        if (logic->juggernaut[i])
          holder = i;
      if (holder >= 0)
        itTally[holder] += Dt();
      roleChanges += holder != previousHolder ? 1 : 0;
      previousHolder = holder;
    }
    PlayFrame();
    ++clock;
    logic = Logic();
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      lastFrameDeaths[i] = 0;
      if (before[i] != Handle::null && logic->players[i] == Handle::null)
      {
        ++deaths[i];
        lastFrameDeaths[i] = 1;
      }
      if (before[i] == Handle::null && logic->players[i] != Handle::null)
        ++spawns[i];
      // A robot that goes without "PlayerDied" would stay listed and never respawn.
      if (logic->players[i] != Handle::null && !Object(logic->players[i]))
        ++staleFrames[i];
      ASSERT_GE(logic->coins[i], coinsBefore[i]) << "player " << i << " lost coins in the round, frame " << clock;
      coinsBefore[i] = logic->coins[i];
      const Platform::PadGamepad &pad = Input()->m_pads[i].m_state.m_gamepad;
      botPlayed[i] = botPlayed[i] || pad.m_buttons != 0 || pad.m_thumbLX != 0 || pad.m_rightTrigger != 0;
    }
  }
  ASSERT_EQ(Round()->m_state, RoundController::STATE_ROUND_OVER) << "the round ends in round over";
  EXPECT_EQ(Logic()->mode, static_cast<int>(GameMode::SlotPhase));
  EXPECT_EQ(m_padBot->m_on, 1);
  for (int i = 1; i < MATCH_PLAYERS; ++i)
    EXPECT_TRUE(botPlayed[i]) << "the bot drove pad " << i;

  int survivors = 0;
  int survivor = -1;
  for (int i = 0; i < MATCH_PLAYERS; ++i)
    if (Logic()->players[i] != Handle::null)
    {
      ++survivors;
      survivor = i;
    }
  const int suddenDeathWinner = Chips()->m_suddenDeathWinner;
  const bool fullClock = std::abs(clock - FramesOf(93.0f)) <= 2;
  if (suddenDeath)
  {
    EXPECT_LE(clock, FramesOf(93.0f) + 2) << "round frames";
    EXPECT_TRUE(fullClock || survivors <= 1) << "a sudden-death round ends early only with one robot or none left, "
                                             << survivors << " after " << clock << " frames";
    if (!fullClock && survivors == 1)
    {
      EXPECT_EQ(suddenDeathWinner, survivor) << "the last robot standing wins";
    }
    if (survivors >= 2)
    {
      EXPECT_EQ(suddenDeathWinner, -1) << "no winner while two or more stand";
    }
  }
  else
    EXPECT_TRUE(fullClock) << "round frames " << clock << ", expected " << FramesOf(93.0f);

  for (int i = 0; i < MATCH_PLAYERS; ++i)
  {
    // Every robot came in; sudden death gives one life each, the others respawn.
    EXPECT_GE(spawns[i], 1) << "player " << i << " never spawned";
    if (suddenDeath)
    {
      EXPECT_EQ(spawns[i], 1) << "player " << i << " came back in sudden death";
      EXPECT_LE(deaths[i], 1) << "player " << i;
    }
    EXPECT_LE(deaths[i], spawns[i]) << "player " << i;
    EXPECT_EQ(staleFrames[i], 0) << "player " << i << " was listed without a robot";
  }

  // The awards come two seconds into round over; nothing else pays chips before
  // the personal slot machines of the coin cash-in.
  int awardFrames = 0;
  while (!Round()->m_awardsGiven && awardFrames++ < FramesOf(4.0f))
    PlayFrame();
  ASSERT_TRUE(Round()->m_awardsGiven) << "awards in round over";
  ASSERT_EQ(Round()->m_state, RoundController::STATE_ROUND_OVER);
  EXPECT_NEAR(awardFrames, FramesOf(2.0f), 3) << "frames from the round's end to the awards";

  ChipController *chips = Chips();
  int killSum = 0;
  int deathSum = 0;
  for (int i = 0; i < MATCH_PLAYERS; ++i)
  {
    // A death in the frame the round ended may fall either side of the clock.
    EXPECT_GE(chips->m_roundDeaths[i], deaths[i] - lastFrameDeaths[i]) << "player " << i;
    EXPECT_LE(chips->m_roundDeaths[i], deaths[i]) << "player " << i << ": more deaths counted than robots lost";
    EXPECT_EQ(chips->m_totalDeaths[i], chips->m_roundDeaths[i]) << "player " << i;
    EXPECT_EQ(chips->m_totalKills[i], chips->m_roundKills[i]) << "player " << i;
    EXPECT_GE(chips->m_roundKills[i], 0);
    killSum += chips->m_roundKills[i];
    deathSum += chips->m_roundDeaths[i];
  }
  EXPECT_LE(killSum, deathSum) << "every kill is somebody's death";

  // Who the mode's rule names: the best figure, ties all win, zero never does.
  int expected[MATCH_PLAYERS] = {};
  if (row.m_mode == GameMode::FreeForAll || deathTag)
  {
    float figures[MATCH_PLAYERS];
    float best = 0.0f;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      figures[i] = deathTag ? chips->m_roundItTime[i] : static_cast<float>(chips->m_roundKills[i]);
      best = std::max(best, figures[i]);
    }
    for (int i = 0; i < MATCH_PLAYERS; ++i)
      expected[i] = figures[i] > 0.0f && figures[i] >= best ? 2 : 0;
  }
  else if (IsPlayerNumber(suddenDeathWinner))
    expected[suddenDeathWinner] = 2;

  if (deathTag)
  {
    float held = 0.0f;
    const float tolerance = static_cast<float>(roleChanges + 2) * 2.0f * Dt();
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      EXPECT_NEAR(chips->m_roundItTime[i], itTally[i], tolerance) << "player " << i << "'s juggernaut time";
      EXPECT_FLOAT_EQ(chips->m_totalItTime[i], chips->m_roundItTime[i]) << "the first round is the match so far";
      held += chips->m_roundItTime[i];
    }
    EXPECT_GT(held, 0.0f) << "somebody was the juggernaut";
    EXPECT_LE(held, 93.0f);
  }

  SetHandle("match", MatchObject()->m_self);
  Run("logic = engine.GetSpace('Asteroid'):GetObject(match):GetComponent(ComponentDB.Level1_Logic)\n"
      "chips = engine.GetSpace('Asteroid'):GetObject(match):GetComponent(ComponentDB.ChipController)");
  for (int i = 0; i < MATCH_PLAYERS; ++i)
  {
    const std::string arg = "(" + std::to_string(i) + ")";
    EXPECT_EQ(chips->m_chips[i] - chipsBefore[i], expected[i])
        << "player " << i << ": kills " << chips->m_roundKills[i] << ", juggernaut " << chips->m_roundItTime[i]
        << " s, sudden-death winner " << suddenDeathWinner;
    EXPECT_EQ(Eval("chips:GetPlayerChips" + arg), std::to_string(chips->m_chips[i]));
    const int coins = Logic()->coins[i];
    EXPECT_GE(coins, 0) << "player " << i;
    EXPECT_EQ(Eval("logic:GetPlayerCoins" + arg), std::to_string(coins)) << "whole coins for scripts";
  }

  // The rest of round over: the coins are cashed in at the personal slot
  // machines, which may pay chips but never take any; then the next round
  // starts, 23 s after this one ended or 5 s after the counters are all done
  // ("PersonalSlotDone"), whichever the counters make it.
  int chipsAwarded[MATCH_PLAYERS];
  for (int i = 0; i < MATCH_PLAYERS; ++i)
    chipsAwarded[i] = chips->m_chips[i];
  int overFrames = awardFrames;
  int countersDone = -1;
  while (Round()->m_state == RoundController::STATE_ROUND_OVER && overFrames < FramesOf(30.0f))
  {
    PlayFrame();
    ++overFrames;
    if (countersDone < 0 && Round()->m_personalSlotDoneSent)
      countersDone = overFrames;
    for (int i = 0; i < MATCH_PLAYERS; ++i)
    {
      ASSERT_GE(Chips()->m_chips[i], chipsAwarded[i]) << "player " << i << " lost chips, frame " << overFrames;
      chipsAwarded[i] = Chips()->m_chips[i];
      ASSERT_GE(Logic()->coins[i], 0) << "player " << i << ", frame " << overFrames;
    }
  }
  EXPECT_EQ(Round()->m_state, RoundController::STATE_ROUND_START);
  EXPECT_EQ(Round()->m_round, 2);
  // The results killed every robot, and the juggernaut's role went with its holder.
  for (int i = 0; i < MATCH_PLAYERS; ++i)
  {
    EXPECT_EQ(Logic()->players[i], Handle::null) << "player " << i << " outlived round over";
    EXPECT_FALSE(Logic()->juggernaut[i]) << "player " << i << " is still the juggernaut";
  }
  if (countersDone < 0)
  {
    EXPECT_NEAR(overFrames, FramesOf(23.0f), 3) << "round-over frames";
  }
  else
  {
    EXPECT_NEAR(overFrames, countersDone + FramesOf(5.0f) - 1, 3) << "round-over frames after the counters were done";
  }
  EXPECT_EQ(LogCount("Lua error"), 0) << Log();
}

TEST_P(BotRound, TheBotPlaysAWholeRoundAndTheModesRuleNamesTheWinners)
{
  // Failed checks and wrong-argument calls are reported on standard error, not in the log.
  ::testing::internal::CaptureStderr();
  PlayRound(GetParam());
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.find("Argument type error"), std::string::npos) << errors.substr(0, 4000);
  EXPECT_FALSE(std::regex_search(errors, std::regex(R"(\(\d+\) : )"))) << errors.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Modes, BotRound, testing::ValuesIn(MODE_CASES),
                         [](const testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.m_name); });
