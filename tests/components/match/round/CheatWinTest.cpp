#include "components/match/MatchFixture.h"

#include "components/graphics/AniSprite.h"

#include <ostream>
#include <string>
#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // The match with the "ROUND n OF 6" plate under the arena as the shipped
  // archetype makes it: an animated sprite of seven frames, held on one.
  class CheatWinTest : public MatchTest
  {
  protected:
    // The drawing components come with the graphics system.
    GameplayOptions Options() const override { return GameplayOptions::DrawnSilent(); }

    void SetUp() override
    {
      MatchTest::SetUp();
      DefineModel("round_number_bottom", {EComponent::AniSprite}, [](GameObject *model) {
        auto *sprite = model->GetComponent<AniSprite>(EComponent::AniSprite);
        sprite->m_frames = Vec2(7.0f, 1.0f);
        sprite->m_startFrame = sprite->m_endFrame = 1;
        sprite->m_paused = true;
      });
    }

    AniSprite *Plate()
    {
      std::vector<Handle> plates = ObjectsOf("round_number_bottom", m_space);
      return plates.size() == 1 ? Component<AniSprite>(plates.front(), EComponent::AniSprite, m_space) : nullptr;
    }

    void ExpectPlateShows(int round, const char *when)
    {
      AniSprite *plate = Plate();
      ASSERT_NE(plate, nullptr) << when;
      EXPECT_EQ(plate->m_startFrame, static_cast<unsigned>(round)) << when;
      EXPECT_EQ(plate->m_endFrame, static_cast<unsigned>(round)) << when;
    }

    void CheatWin() { m_space->GetHooks().Call(Events::CheatWin); }
  };

  enum class CheatMoment
  {
    RoundStart,
    BeforeTheClock,
    RoundRunning,
  };

  const char *NameOf(CheatMoment moment)
  {
    switch (moment)
    {
    case CheatMoment::RoundStart:
      return "InTheRoundStart";
    case CheatMoment::BeforeTheClock:
      return "BeforeTheSlotStartsTheClock";
    case CheatMoment::RoundRunning:
      break;
    }
    return "WhileTheRoundRuns";
  }
  // Named in the test's listing by its name rather than its bytes.
  void PrintTo(CheatMoment moment, std::ostream *out) { *out << NameOf(moment); }

  class CheatWinAt : public CheatWinTest, public testing::WithParamInterface<CheatMoment>
  {
  };
}

// The win cheat makes the round the match's last: from then on the plate
// under the arena names that round, as a round start names its own.
TEST_P(CheatWinAt, ThePlateNamesTheLastRound)
{
  switch (GetParam())
  {
  case CheatMoment::RoundStart:
    ASSERT_GE(StepUntil([&] { return Round()->m_state == RoundController::STATE_ROUND_START; }), 0);
    Step(2);
    break;
  case CheatMoment::BeforeTheClock:
    ASSERT_GE(StepUntil([&] { return Round()->m_state == RoundController::STATE_IN_ROUND; }), 0);
    Step(2);
    ASSERT_FALSE(Round()->m_roundRunning);
    break;
  case CheatMoment::RoundRunning:
    StartRound(GameMode::FreeForAll);
    StepSeconds(1.0f);
    ASSERT_TRUE(Round()->m_roundRunning);
    break;
  }
  ExpectPlateShows(1, "before the cheat");
  CheatWin();
  EXPECT_EQ(Round()->m_round, Round()->m_rounds);
  ExpectPlateShows(Round()->m_rounds, "after the cheat");
  EXPECT_EQ(Chips()->m_chips[0], 90);
  EXPECT_EQ(Logic()->coins[0], 50000);
  Step(30);
  ExpectPlateShows(Round()->m_rounds, "half a second later");
}

INSTANTIATE_TEST_SUITE_P(Moments, CheatWinAt,
                         testing::Values(CheatMoment::RoundStart, CheatMoment::BeforeTheClock,
                                         CheatMoment::RoundRunning),
                         [](const testing::TestParamInfo<CheatMoment> &info) { return std::string(NameOf(info.param)); });

// Through a whole round after the cheat: the round ends 5 s later by the
// usual round over, its plate still names it, and game over follows.
TEST_F(CheatWinTest, TheCheatedRoundEndsAsTheLastAndThePlateStays)
{
  StartRound(GameMode::FreeForAll);
  StepSeconds(1.0f);
  CheatWin();
  int frames = StepUntil([&] { return Round()->m_state == RoundController::STATE_ROUND_OVER; }, 2000);
  ASSERT_GE(frames, 0);
  EXPECT_NEAR(frames * 0.0167f, 5.0f, 3 * 0.0167f);
  ExpectPlateShows(6, "round over");
  ASSERT_GE(StepUntil([&] { return Round()->m_state != RoundController::STATE_ROUND_OVER; }, 3000), 0);
  EXPECT_EQ(Round()->m_state, RoundController::STATE_GAME_OVER);
  ExpectPlateShows(6, "game over");
}
