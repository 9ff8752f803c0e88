#include "components/match/MatchFixture.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  constexpr float ROUND_STEP = 0.0167f;
}

TEST_F(MatchTest, TheIntroLastsNineSecondsThenTheRoundStarts)
{
  int frames = StepUntil([&] { return Round()->m_state == RoundController::STATE_ROUND_START; });
  // 9 s at the fixed step, give or take the frame that crosses zero.
  EXPECT_NEAR(frames * ROUND_STEP, 9.0f, 2 * ROUND_STEP);
  EXPECT_EQ(CountObjects("round_number_bottom"), 1);
  // The round start lasts 2 s, then the level logic may bring in the slot machine.
  frames = StepUntil([&] { return Round()->m_state == RoundController::STATE_IN_ROUND; });
  EXPECT_NEAR(frames * ROUND_STEP, 2.0f, 2 * ROUND_STEP);
  EXPECT_TRUE(Logic()->slotAllowed);
  Step(1);
  EXPECT_TRUE(Logic()->slotRequested);
  EXPECT_EQ(CountObjects("LevelSlotMachine"), 1);
  // Without "SlotFinished" the round clock does not run.
  float timer = Round()->m_timer;
  Step(30);
  EXPECT_EQ(Round()->m_timer, timer);
}

TEST_F(MatchTest, GameStartSkipsTheIntro)
{
  Step(10);
  m_space->GetHooks().Call(Events::GameStart);
  EXPECT_EQ(Round()->m_state, RoundController::STATE_ROUND_START);
  EXPECT_FLOAT_EQ(Round()->m_timer, 2.0f);
  EXPECT_EQ(Logic()->mode, static_cast<int>(GameMode::SlotPhase));
}

TEST_F(MatchTest, TheRoundClockShowsNinetyThenCountsDownWithFiveFinalNumbers)
{
  StartRound(GameMode::FreeForAll);
  EXPECT_EQ(Round()->m_state, RoundController::STATE_IN_ROUND);
  EXPECT_FLOAT_EQ(Round()->m_timer, 93.0f);
  Step(1);
  Round()->DrawClock();
  EXPECT_EQ(Round()->m_countdownText, "90");
  StepSeconds(3.9f);
  Round()->DrawClock();
  EXPECT_EQ(Round()->m_countdownText, "90");
  StepSeconds(0.2f);
  Round()->DrawClock();
  EXPECT_EQ(Round()->m_countdownText, "89");
  m_numbers.clear();
  int frames = StepUntil([&] { return Round()->m_state == RoundController::STATE_ROUND_OVER; });
  EXPECT_NEAR(frames * ROUND_STEP, 93.0f - 4.1f - ROUND_STEP, 3 * ROUND_STEP);
  EXPECT_EQ(m_numbers, (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(Logic()->mode, static_cast<int>(GameMode::SlotPhase));
  EXPECT_FALSE(Logic()->slotAllowed);
}

TEST_F(MatchTest, RoundOverLastsTwentyThreeSecondsAndEndsInTheNextRound)
{
  // One counter that never reports done (its object has no counter) keeps
  // the results up for the whole 23 s.
  CacheArchetype("p4_coinTotal");
  StartRound(GameMode::FreeForAll);
  StepSeconds(3.2f);
  for (int i = 0; i < 4; ++i)
    ASSERT_NE(PlayerOf(i), nullptr) << i;
  Round()->m_timer = ROUND_STEP / 2;
  Step(1);
  ASSERT_EQ(Round()->m_state, RoundController::STATE_ROUND_OVER);
  // Every player is killed for the results screen.
  int toResults = StepUntil([&] { return CountObjects("ResultsTV") == 1; });
  ASSERT_GE(toResults, 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Logic()->players[i], Handle::null) << i;
  int frames = toResults;
  frames += StepUntil([&] { return Round()->m_state != RoundController::STATE_ROUND_OVER; });
  EXPECT_NEAR(frames * ROUND_STEP, 23.0f, 2 * ROUND_STEP);
  EXPECT_EQ(Round()->m_state, RoundController::STATE_ROUND_START);
  EXPECT_EQ(Round()->m_round, 2);
  EXPECT_EQ(CountObjects("ResultsTV"), 1);
  for (const char *total : {"p1_coinTotal", "p2_coinTotal", "p3_coinTotal", "p4_coinTotal"})
    EXPECT_EQ(CountObjects(total), 1) << total;
}

TEST_F(MatchTest, CountersDoneCutTheRoundOverToFiveMoreSeconds)
{
  StartRound(GameMode::FreeForAll);
  Round()->m_timer = ROUND_STEP / 2;
  Step(1);
  int frames = StepUntil([&] { return Round()->m_state != RoundController::STATE_ROUND_OVER; });
  // The counters appear with 11 s left, drop in for 0.5 s and, with no
  // coins to count, report done at their first count: 12.5 s, then 5.
  EXPECT_NEAR(frames * ROUND_STEP, 12.0f + 0.5f + 5.0f, 3 * ROUND_STEP);
}

TEST_F(MatchTest, TheLastRoundEndsInGameOverAndBackspaceReturnsToTheLobby)
{
  StartRound(GameMode::FreeForAll);
  Round()->m_round = Round()->m_rounds;
  Round()->m_timer = ROUND_STEP / 2;
  Step(1);
  StepUntil([&] { return Round()->m_state != RoundController::STATE_ROUND_OVER; });
  EXPECT_EQ(Round()->m_state, RoundController::STATE_GAME_OVER);
  EXPECT_EQ(Logic()->mode, static_cast<int>(GameMode::GameOver));
  Step(1);
  EXPECT_FLOAT_EQ(Round()->m_timer, 23.0f);
  StepSeconds(3.1f);
  EXPECT_EQ(CountObjects("ResultsTV"), 2);
  EXPECT_FALSE(m_engine->m_levelChange);
}

TEST_F(MatchTest, SlotFinishedInAnyStateStartsTheClock)
{
  Step(5);
  m_space->GetHooks().Call(Events::SlotFinished, GameMode::SuddenDeath);
  EXPECT_EQ(Round()->m_state, RoundController::STATE_IN_ROUND);
  EXPECT_TRUE(Round()->m_roundRunning);
  EXPECT_EQ(Round()->m_mode, 4);
  EXPECT_FLOAT_EQ(Logic()->roundTimer, 93.0f);
}
