/*
 * Runs slot controllers inside a match and checks the odds of their reels, the mode and modifiers
 * they choose and the way their machines leave. Some tests call the controller directly with
 * PickReelResult or OnReelsStopped; others step the match and watch Logic() and Round() change.
 * The level brings in a machine of its own, so tests that watch for an announced round clear it
 * away first, while the last test depends on it. Objects are held by Handle and looked up again,
 * since a machine destroys itself once it has left.
 */
#include "components/match/slots/SlotController.h"

#include "components/match/MatchFixture.h"
#include "components/match/slots/SlotTestObjects.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class SlotControllerTest : public MatchTest
  {
  protected:
    // The type is written in the edit callback, which MakeSlotObject runs before Initialize, so
    // the controller already has it when it initialises.
    Handle MakeController(int type = 0)
    {
      return MakeSlotObject(m_space, true, [&](GameObject *o) {
               o->GetComponent<SlotController>(EComponent::SlotController)->StypeInt = type;
             })->m_self;
    }

    // The share of each result over many draws for the reel.
    std::vector<double> Rates(Handle object, int reel, int round, GameMode previous)
    {
      SlotController *controller = ControllerOf(m_space, object);
      controller->round = round;
      controller->previousMode = previous;
      std::vector<double> counts(3, 0.0);
      // With 20000 draws a share near 50 percent has a standard error of about 0.35 points, so the
      // tolerance of 1.5 used below is more than four times the expected noise.
      const int draws = 20000;
      for (int i = 0; i < draws; ++i)
      {
        // Starts outside the valid range, so a call that writes no result fails the check.
        int result = -1;
        controller->PickReelResult(reel, &result);
        EXPECT_TRUE(result >= 0 && result <= 2) << result;
        // EXPECT_TRUE does not stop the test, so this guard keeps a bad result from indexing past
        // counts.
        if (result >= 0 && result <= 2)
          counts[result] += 1.0;
      }
      for (double &c : counts)
        c = c * 100.0 / draws;
      return counts;
    }

    // The level's own machine taken away once it is in, so only the test's machine speaks.
    void KeepTheLevelWaiting()
    {
      StepUntil([&] { return Logic()->slotRequested; });
      for (Handle machine : ObjectsOf("LevelSlotMachine", m_space))
        Object(machine, m_space)->Destroy();
      Step(1);
    }
  };
}

TEST_F(SlotControllerTest, ReelOddsFollowTheRoundAndThePreviousMode)
{
  struct Case
  {
    int reel;
    int round;
    GameMode previous;
    double expected[3];
  };
  // Each row gives the percentages of results 0, 1 and 2, which add up to 100. For reel 0 in round
  // 5 the previous mode alone moves them: 49/50/1 after SuddenDeath, 59/0/41 after DeathTag.
  const Case cases[] = {
      {0, 1, GameMode::None, {49, 50, 1}},
      {0, 1, GameMode::SuddenDeath, {49, 50, 1}},
      {0, 2, GameMode::FreeForAll, {0, 74, 26}},
      {0, 5, GameMode::SuddenDeath, {49, 50, 1}},
      {0, 5, GameMode::DeathTag, {59, 0, 41}},
      {0, 5, GameMode::None, {39, 40, 21}},
      {1, 1, GameMode::None, {0, 79, 21}},
      {1, 2, GameMode::None, {0, 79, 21}},
      {1, 3, GameMode::None, {29, 60, 11}},
      {2, 1, GameMode::None, {39, 35, 26}},
      {2, 7, GameMode::DeathTag, {39, 35, 26}},
  };
  Handle object = MakeController();
  for (const Case &c : cases)
  {
    std::vector<double> rates = Rates(object, c.reel, c.round, c.previous);
    for (int i = 0; i < 3; ++i)
    {
      // A result that is ruled out must not come up even once: one stray draw is 0.005 percent and
      // would pass the tolerance.
      if (c.expected[i] == 0.0)
        EXPECT_EQ(rates[i], 0.0) << "reel " << c.reel << " round " << c.round << " result " << i;
      else
        EXPECT_NEAR(rates[i], c.expected[i], 1.5) << "reel " << c.reel << " round " << c.round << " result " << i;
    }
  }
}

TEST_F(SlotControllerTest, ReelsGetTheModeAndModifierStripsOrTheCoinStrip)
{
  Handle mode = MakeController(0);
  Handle coin = MakeController(1);
  Step(1);
  // MakeController wrote StypeInt, while the checks below read type, so they show the setting
  // being carried over.
  EXPECT_EQ(MachineOf(m_space, mode)->Reels().size(), 3u);
  EXPECT_EQ(ControllerOf(m_space, mode)->type, 0);
  EXPECT_EQ(ControllerOf(m_space, coin)->type, 1);
}

TEST_F(SlotControllerTest, ThreeCoinsOpenTwoJackpotsAndAnnounceModsBeforeTheMode)
{
  KeepTheLevelWaiting();
  Handle object = MakeController();
  SlotController *controller = ControllerOf(m_space, object);
  // Puts the controller past its arrival, so results can be handed over without waiting for the
  // flight in.
  controller->arrived = true;
  // The reels stand still: these are the results they stopped on.
  MachineOf(m_space, object)->startPending = false;
  std::vector<int> results = {1, 1, 1};
  controller->OnReelsStopped(&results);
  controller = ControllerOf(m_space, object);
  EXPECT_TRUE(controller->jackpotA);
  EXPECT_TRUE(controller->jackpotB);
  EXPECT_FLOAT_EQ(controller->leaveDelay, 6.0f);
  EXPECT_EQ(controller->mode, GameMode::DeathTag);
  EXPECT_EQ(controller->firstModifier, GameMod::Coins);
  EXPECT_EQ(controller->secondModifier, GameMod::Coins);
  EXPECT_TRUE(controller->finished);
  // The machine waits, then rises until it is out of sight and announces.
  Step(static_cast<int>(5.9f / 0.0167f));
  // 5.9 / 0.0167 is cut to 353 frames, about 5.895 seconds, which is just short of the 6 second
  // delay.
  EXPECT_NE(m_space->GetObject(object), nullptr);
  EXPECT_FALSE(Round()->m_roundRunning);
  // A destroyed object may still be found for a while, so either a missing object or a dead one
  // counts as gone.
  int frames = StepUntil([&] { return !m_space->GetObject(object) || !m_space->GetObject(object)->m_alive; }, 400);
  EXPECT_GE(frames, 0);
  EXPECT_EQ(Logic()->modA, static_cast<int>(GameMod::Coins));
  EXPECT_EQ(Logic()->modB, static_cast<int>(GameMod::Coins));
  EXPECT_EQ(Logic()->mode, static_cast<int>(GameMode::DeathTag));
  EXPECT_EQ(Round()->m_mode, static_cast<int>(GameMode::DeathTag));
}

// The single 2 reads as 2, 0, 0. The results don't match, so neither jackpot opens and the delay
// is 2.5 instead of 6 seconds.
TEST_F(SlotControllerTest, FewerThanThreeReelsReadAsResultZero)
{
  Handle object = MakeController();
  SlotController *controller = ControllerOf(m_space, object);
  std::vector<int> results = {2};
  controller->OnReelsStopped(&results);
  controller = ControllerOf(m_space, object);
  EXPECT_EQ(controller->mode, GameMode::FreeForAll);
  EXPECT_EQ(controller->firstModifier, GameMod::LightsOff);
  EXPECT_EQ(controller->secondModifier, GameMod::Shotguns);
  EXPECT_FALSE(controller->jackpotA || controller->jackpotB);
  EXPECT_FLOAT_EQ(controller->leaveDelay, 2.5f);
}

TEST_F(SlotControllerTest, ACoinMachineNeverAnnouncesARound)
{
  KeepTheLevelWaiting();
  Handle object = MakeSlotObject(m_space, true, [](GameObject *o) {
                    o->GetComponent<SlotController>(EComponent::SlotController)->StypeInt = 1;
                    o->GetComponent<Transform>(EComponent::Transform)->SetTranslation(Vec3(600.0f, 0.0f, 0.0f));
                  })->m_self;
  int frames = StepUntil([&] { return !m_space->GetObject(object) || !m_space->GetObject(object)->m_alive; }, 2000);
  EXPECT_GE(frames, 0);
  EXPECT_FALSE(Round()->m_roundRunning);
}

TEST_F(SlotControllerTest, TheLevelSlotMachineChoosesEveryRound)
{
  for (int round = 0; round < 3; ++round)
  {
    ASSERT_GE(StepUntil([&] { return Logic()->slotRequested; }), 0) << round;
    ASSERT_EQ(CountObjects("LevelSlotMachine"), 1) << round;
    // Arrival, three reels, the wait and the flight out: a few seconds.
    int frames = StepUntil([&] { return Round()->m_roundRunning; }, 2000);
    ASSERT_GE(frames, 0) << round;
    // More than 5.5 seconds means at least 330 frames between the request and the start of the
    // round.
    EXPECT_GT(frames * 0.0167f, 5.5f);
    int mode = Logic()->mode;
    EXPECT_TRUE(mode >= 2 && mode <= 4) << mode;
    EXPECT_TRUE(Logic()->modA >= 0 && Logic()->modA <= 2) << Logic()->modA;
    // Each reel has three results and so three possible values; those of the last reel are not
    // consecutive and are listed one by one.
    EXPECT_TRUE(Logic()->modB == 1 || Logic()->modB == 3 || Logic()->modB == 4) << Logic()->modB;
    Step(1);
    EXPECT_EQ(CountObjects("LevelSlotMachine"), 0);
    // On to the next slot phase.
    Round()->m_roundRunning = false;
    Logic()->mode = static_cast<int>(GameMode::SlotPhase);
    // Without this reset the next pass would take the old request for a new one and look for a
    // machine too early.
    Logic()->slotRequested = false;
    Logic()->slotAllowed = true;
  }
}
