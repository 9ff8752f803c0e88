/*
 * Checks how a light pattern turns into colours on the 32 light group bits. Each test sets up
 * scores or a mode, calls SetLightPattern, steps the controller by hand and reads the colours back
 * from the sprite lights. Setting a pattern resets the lights to white at once, while later
 * colours come from LogicUpdate, so a test that wants its own marker colour paints it after
 * setting the pattern. The chip and round controllers are plain inputs here: the tests write their
 * fields directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "components/graphics/PointLight.h"
#include "components/graphics/SpriteLight.h"
#include "components/match/lights/BlockLights.h"
#include "components/match/round/ChipController.h"
#include "components/match/lights/Level1_Lighting.h"
#include "components/match/lights/LightPatternController.h"
#include "components/match/round/RoundController.h"
#include "engine/hooks/Events.h"
#include "components/match/lights/LightsFixture.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  constexpr float kPatternStep = 1.0f / 60.0f;

  // Alpha is compared as well, because the leader patterns change nothing but alpha between the
  // two halves. The tolerance absorbs float rounding in lowered values such as 0.8 - 1/3.
  bool Same(const LightColor &a, const LightColor &b)
  {
    return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
           std::fabs(a.a - b.a) < 1e-4f;
  }

  // One light per group bit 0..31 (a sprite light with a light-group
  // component), so the colour each bit was last given can be read back.
  // The match object carries the chip and round controllers the patterns
  // read; only the pattern controller is initialized and it is stepped by
  // hand, so nothing else of the match runs.
  class LightPatternTest : public LightsTest
  {
  protected:
    LightPatternTest() : LightsTest("arena", false) {}

    void SetUp() override
    {
      LightsTest::SetUp();
      // A fatal failure in the base SetUp only returns from that function, so without this check
      // the loop below would use a space that may not exist.
      if (HasFatalFailure())
        return;
      for (int bit = 0; bit < 32; ++bit)
      {
        GameObject *object = MakeObject(m_space);
        Handle self = object->m_self;
        m_space->GetObject(self)->AddComponent(m_space->CreateComponent(EComponent::SpriteLight));
        auto *lights = static_cast<BlockLights *>(m_space->CreateComponent(EComponent::BlockLights));
        // The shift is done unsigned because bit 31 is the sign bit of an int. The group is set
        // before Initialize.
        lights->m_group = static_cast<int>(1u << bit);
        m_space->GetObject(self)->AddComponent(lights);
        m_space->GetObject(self)->Initialize();
        m_lights.push_back(self);
      }
      GameObject *match = m_space->CreateEmptyObject();
      m_match = match->m_self;
      for (EComponent type : {EComponent::ChipController, EComponent::RoundController})
        m_space->GetObject(m_match)->AddComponent(m_space->CreateComponent(type));
      GameComponent *pattern = m_space->CreateComponent(EComponent::LightPatternController);
      ASSERT_NE(pattern, nullptr);
      m_space->GetObject(m_match)->AddComponent(pattern);
      pattern->Initialize();
    }

    LightPatternController *Pattern()
    {
      return m_space->GetObject(m_match)->GetComponent<LightPatternController>(EComponent::LightPatternController);
    }
    ChipController *Chips()
    {
      return m_space->GetObject(m_match)->GetComponent<ChipController>(EComponent::ChipController);
    }
    RoundController *Rounds()
    {
      return m_space->GetObject(m_match)->GetComponent<RoundController>(EComponent::RoundController);
    }
    // Reads the sprite light and not the BlockLights component, so a check covers the whole way
    // from the event to the light itself.
    LightColor Bit(int bit)
    {
      return m_space->GetObject(m_lights[static_cast<size_t>(bit)])
          ->GetComponent<SpriteLight>(EComponent::SpriteLight)
          ->m_brightness;
    }
    // Marks every light so a later event shows where it went.
    void Paint(const LightColor &color)
    {
      LightingEventArgs args;
      args.permanent = true;
      args.settings.fx = BlockLights::FX_STATIC;
      args.settings.color = color;
      // The mask has all 32 bits set, so one event reaches each of the lights whatever its group.
      m_space->GetHooks().Call(Events::LightingEvent, 0xffffffffu, args);
    }
    void Run(float seconds)
    {
      // The slack keeps rounding in the summed time from adding a step: Run(1.0f) makes 60 steps,
      // even if 60 additions of 1/60 end a hair below 1.
      for (float t = 0.0f; t + 1e-4f < seconds; t += kPatternStep)
        Pattern()->LogicUpdate(kPatternStep);
    }

    Handle m_match = Handle::null;
    std::vector<Handle> m_lights;
  };

  // The white at 0.8 is what SetLightPattern resets to; the full white below is what a step of
  // patterns 0 and 1 sends. Same() tells them apart by alpha alone.
  const LightColor kWhite80{1.0f, 1.0f, 1.0f, 0.8f};
  const LightColor kWhite{1.0f, 1.0f, 1.0f, 1.0f};
  const LightColor kYellow{1.0f, 1.0f, 0.0f, 1.0f};
  const LightColor kMarker{0.5f, 0.25f, 0.125f, 0.3f};
}

TEST_F(LightPatternTest, NothingRunsUntilAPatternIsSet)
{
  Paint(kMarker);
  Run(2.0f);
  for (int bit = 0; bit < 32; ++bit)
    EXPECT_TRUE(Same(Bit(bit), kMarker)) << bit;
  // The field reads 2 before any pattern was set, so its value alone does not show that a pattern
  // is running.
  EXPECT_EQ(Pattern()->m_pattern, 2);
}

TEST_F(LightPatternTest, ThePlayerColoursAreFixedAndOutOfRangeIsWhite)
{
  const LightColor expected[4] = {
      {0.1f, 1.0f, 0.1f, 0.8f}, {1.0f, 0.1f, 0.1f, 0.8f}, {1.0f, 0.1f, 1.0f, 0.8f}, {0.1f, 0.1f, 1.0f, 0.8f}};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(Same(PlayerLightColor(i), expected[i])) << i;
  // One index on either side of 0..3; both give the same white as the reset.
  EXPECT_TRUE(Same(PlayerLightColor(-1), kWhite80));
  EXPECT_TRUE(Same(PlayerLightColor(4), kWhite80));
}

TEST_F(LightPatternTest, PatternZeroSwapsYellowAndWhiteHalvesEveryStepForSevenSeconds)
{
  // The reset happens inside this call: the lights are checked before any update.
  Pattern()->SetLightPattern(0);
  for (int bit = 0; bit < 32; ++bit)
    ASSERT_TRUE(Same(Bit(bit), kWhite80)) << "the white reset reaches bit " << bit;
  // Just before the first step nothing has changed.
  Pattern()->LogicUpdate(0.14f);
  EXPECT_TRUE(Same(Bit(0), kWhite80));
  // 0.14 + 0.02 = 0.16 s passes the 0.15 s step length, so exactly one step runs.
  Pattern()->LogicUpdate(0.02f);
  // Phase false: the first event (white) to the even bits, yellow to the odd.
  EXPECT_TRUE(Same(Bit(0), kWhite));
  EXPECT_TRUE(Same(Bit(1), kYellow));
  EXPECT_TRUE(Same(Bit(30), kWhite));
  EXPECT_TRUE(Same(Bit(31), kYellow));
  // A full step length, so the next step is due whether or not the 0.01 s overshoot was carried
  // over.
  Pattern()->LogicUpdate(0.15f);
  EXPECT_TRUE(Same(Bit(0), kYellow));
  EXPECT_TRUE(Same(Bit(1), kWhite));
  // After the run time the lights keep what the last step set.
  Run(7.5f);
  LightColor even = Bit(0), odd = Bit(1);
  Run(1.0f);
  EXPECT_TRUE(Same(Bit(0), even));
  EXPECT_TRUE(Same(Bit(1), odd));
  // The two halves must still differ, or the comparisons above could not tell a late swap from no
  // change.
  EXPECT_FALSE(Same(even, odd));
}

TEST_F(LightPatternTest, PatternsStepAtTheirOwnLengthsForTheirRunTimes)
{
  // Patterns 3 and 4 wait 1 s for their first step and 0.5 s for later ones, so the two lengths
  // are listed apart. Pattern 2 has no row; its shares have tests of their own.
  struct Case
  {
    int pattern;
    float firstStep;
    float step;
    float run;
  } cases[] = {{0, 0.15f, 0.15f, 7.0f}, {1, 0.15f, 0.15f, 10.0f}, {3, 1.0f, 0.5f, 10.0f}, {4, 1.0f, 0.5f, 90.0f}};
  for (const Case &c : cases)
  {
    LightPatternController *pattern = Pattern();
    pattern->SetLightPattern(c.pattern);
    EXPECT_FLOAT_EQ(pattern->m_remaining, c.run) << c.pattern;
    EXPECT_FLOAT_EQ(pattern->m_step, c.firstStep) << c.pattern;
    EXPECT_FALSE(pattern->m_phase);
    // Each step flips the phase: the first comes after the first step length,
    // the next ones a step length apart (to within the frame that reaches it).
    const float dt = 0.01f;
    std::vector<float> flips;
    bool phase = pattern->m_phase;
    float t = 0.0f;
    // 300 frames of 0.01 s are 3 s, inside the shortest run time of 7 s. The slowest patterns step
    // at about 1.0, 1.5, 2.0 and 2.5 s, which gives the four flips asked for below.
    for (int frame = 0; frame < 300; ++frame)
    {
      Pattern()->LogicUpdate(dt);
      t += dt;
      if (Pattern()->m_phase != phase)
      {
        flips.push_back(t);
        phase = Pattern()->m_phase;
      }
    }
    ASSERT_GE(flips.size(), 4u) << c.pattern;
    EXPECT_GE(flips[0], c.firstStep - 1e-4f) << c.pattern;
    EXPECT_LE(flips[0], c.firstStep + dt + 1e-4f) << c.pattern;
    for (size_t i = 1; i < flips.size(); ++i)
    {
      EXPECT_GE(flips[i] - flips[i - 1], c.step - 1e-4f) << c.pattern;
      EXPECT_LE(flips[i] - flips[i - 1], c.step + dt + 1e-4f) << c.pattern;
    }
    // Once the run time is over, no step runs.
    Run(c.run);
    const bool settled = Pattern()->m_phase;
    Run(1.0f);
    EXPECT_EQ(Pattern()->m_phase, settled) << c.pattern;
  }
}

TEST_F(LightPatternTest, PatternOneGivesTheSecondHalfARandomPlayerColour)
{
  Pattern()->SetLightPattern(1);
  bool seen[4] = {};
  // 200 steps of 0.15 s are 30 s, three times the pattern's run time, so it is set again whenever
  // it runs out.
  for (int step = 0; step < 200; ++step)
  {
    Pattern()->LogicUpdate(0.15f);
    if (Pattern()->m_remaining <= 0.0f)
    {
      Pattern()->SetLightPattern(1);
      // Setting the pattern has just turned both halves to the reset white, which is no player
      // colour, so this pass has nothing to check.
      continue;
    }
    // The half that did not get white got one of the four player colours.
    const LightColor other = Same(Bit(0), kWhite) ? Bit(1) : Bit(0);
    int found = -1;
    for (int i = 0; i < 4; ++i)
      if (Same(other, PlayerLightColor(i)))
        found = i;
    ASSERT_GE(found, 0) << step;
    seen[found] = true;
  }
  // Nearly 200 draws make it practically impossible to miss a colour that comes up about a quarter
  // of the time.
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(seen[i]) << "player colour " << i << " never drawn";
}

TEST_F(LightPatternTest, PatternTwoSharesTheGroupBitsByTheRoundScore)
{
  struct Case
  {
    int mode;
    // Round kills in mode 2, juggernaut time in mode 3, time alive in mode 4. Kills of 3 and 1
    // share 32 steps as 24 and 8. A sole scorer gets 33, so that with the first step adding
    // nothing all 32 bits are still lit.
    float values[4];
    int counts[4];
    int leader;
  } cases[] = {
      {2, {3, 1, 0, 0}, {24, 8, 0, 0}, 0},
      {2, {0, 0, 0, 5}, {0, 0, 0, 33}, 3},
      {3, {1.0f, 1.0f, 2.0f, 0.0f}, {8, 8, 16, 0}, 2},
      {4, {10.0f, 30.0f, 0.0f, 0.0f}, {8, 24, 0, 0}, 1},
  };
  for (const Case &c : cases)
  {
    Rounds()->m_mode = c.mode;
    for (int i = 0; i < 4; ++i)
    {
      // Only the figure the mode should read is filled. The other two are zeroed, which also
      // clears the previous row, so reading the wrong one would give no shares.
      Chips()->m_roundKills[i] = c.mode == 2 ? static_cast<int>(c.values[i]) : 0;
      Chips()->m_roundItTime[i] = c.mode == 3 ? c.values[i] : 0.0f;
      Chips()->m_roundAliveTime[i] = c.mode == 4 ? c.values[i] : 0.0f;
    }
    Pattern()->SetLightPattern(2);
    // Painted after SetLightPattern, whose white reset would otherwise cover the marker.
    Paint(kMarker);
    Pattern()->LogicUpdate(1.0f);
    EXPECT_EQ(Pattern()->m_leader, c.leader) << "mode " << c.mode;
    unsigned masks[4];
    int counts[4];
    Pattern()->ShareMasks(masks, counts);
    // The runs are consecutive from bit 0; the first step of all adds nothing.
    int bit = 0;
    bool first = true;
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(counts[i], c.counts[i]) << "mode " << c.mode << " player " << i;
      for (int n = 0; n < counts[i]; ++n)
      {
        if (first)
        {
          first = false;
          continue;
        }
        EXPECT_TRUE(masks[i] & (1u << bit)) << i << " bit " << bit;
        EXPECT_TRUE(Same(Bit(bit), PlayerLightColor(i))) << "mode " << c.mode << " bit " << bit;
        ++bit;
      }
    }
    // With counts of 24 and 8 only 31 bits are lit, so bit 31 must still show the marker; with 33
    // this loop has nothing left.
    for (; bit < 32; ++bit)
      EXPECT_TRUE(Same(Bit(bit), kMarker)) << "mode " << c.mode << " bit " << bit << " lit by nobody";
  }
}

TEST_F(LightPatternTest, TheSharesOfTheExampleRoundCoverBitsZeroToThirty)
{
  // Shares of 3/4 and 1/4 give counts of 24 and 8. The step that adds nothing comes off player 0,
  // leaving 23 bits and 8 bits, and bit 31 in neither mask.
  Rounds()->m_mode = 2;
  Chips()->m_roundKills[0] = 3;
  Chips()->m_roundKills[1] = 1;
  Pattern()->SetLightPattern(2);
  Pattern()->LogicUpdate(1.0f);
  unsigned masks[4];
  int counts[4];
  Pattern()->ShareMasks(masks, counts);
  EXPECT_EQ(masks[0], 0x007fffffu);  // bits 0..22
  EXPECT_EQ(masks[1], 0x7f800000u);  // bits 23..30
  EXPECT_EQ(masks[2], 0u);
  EXPECT_EQ(masks[3], 0u);
  EXPECT_FLOAT_EQ(Pattern()->m_shares[0], 0.75f);
  EXPECT_FLOAT_EQ(Pattern()->m_shares[1], 0.25f);
}

TEST_F(LightPatternTest, PatternTwoWithNothingScoredSendsNothing)
{
  // Free for all and juggernaut stop at a zero sum; sudden death with a zero
  // sum would divide by zero, so it stops there too.
  for (int mode : {2, 3, 4, 0, 5})
  {
    Rounds()->m_mode = mode;
    // Modes 0 and 5 get kills on purpose: there the mode has to stop the pattern, not a zero sum.
    Chips()->m_roundKills[0] = mode == 0 || mode == 5 ? 4 : 0;
    // A planted value, to show that neither setting nor running the pattern touches the leader
    // when there is nothing to share.
    Pattern()->m_leader = 2;
    Pattern()->SetLightPattern(2);
    Paint(kMarker);
    Run(3.0f);
    for (int bit = 0; bit < 32; ++bit)
      EXPECT_TRUE(Same(Bit(bit), kMarker)) << "mode " << mode << " bit " << bit;
    for (float share : Pattern()->m_shares)
      EXPECT_EQ(share, 0.0f) << "mode " << mode;
    EXPECT_EQ(Pattern()->m_leader, 2) << "mode " << mode;
  }
}

TEST_F(LightPatternTest, TheLeaderIsTheFirstWithTheMostChips)
{
  // A tie goes to the lowest index: 2, 6, 6, 0 names player 1, and four zeros name player 0.
  struct Case
  {
    int chips[4];
    int leader;
  } cases[] = {{{2, 6, 6, 0}, 1}, {{0, 0, 0, 0}, 0}, {{1, 2, 3, 4}, 3}, {{5, 1, 5, 5}, 0}};
  for (const Case &c : cases)
  {
    for (int i = 0; i < 4; ++i)
      Chips()->m_chips[i] = c.chips[i];
    // The leader is found while the pattern is being set, so no update is needed before the check.
    Pattern()->SetLightPattern(4);
    EXPECT_EQ(Pattern()->m_leader, c.leader);
  }
}

TEST_F(LightPatternTest, PatternsThreeAndFourShowTheLeaderAtFullAndLowered)
{
  Chips()->m_chips[2] = 3;
  Pattern()->SetLightPattern(4);
  ASSERT_EQ(Pattern()->m_leader, 2);
  const LightColor leader = PlayerLightColor(2);
  bool lowered[6] = {};
  // The updates add up to 100.5 s, past the pattern's 90 s. The last passes see settled lights,
  // which still satisfy the checks because phase and colours stop together.
  for (int step = 0; step < 200; ++step)
  {
    Pattern()->LogicUpdate(step == 0 ? 1.0f : 0.5f);
    const bool phase = !Pattern()->m_phase;  // the phase of the step just run
    // With the phase false the lowered colour is on the even bits and the full one on the odd
    // bits; with it true they swap.
    const LightColor first = Bit(phase ? 1 : 0), second = Bit(phase ? 0 : 1);
    EXPECT_TRUE(Same(second, leader)) << step;
    EXPECT_FLOAT_EQ(first.r, leader.r);
    // Lowered by 1/n for n in 1..5; a whole point below zero is held at 0.
    int n = 0;
    // From an alpha of 0.8 the five results are 0 (held up from -0.2), 0.3, 0.467, 0.55 and 0.6.
    // They are all different, so the alpha tells which n was drawn.
    for (int k = 1; k <= 5; ++k)
      if (std::fabs(first.a - std::max(0.0f, leader.a - 1.0f / static_cast<float>(k))) < 1e-4f)
        n = k;
    ASSERT_NE(n, 0) << first.a;
    EXPECT_GE(first.a, 0.0f);
    lowered[n] = true;
  }
  for (int n = 1; n <= 5; ++n)
    EXPECT_TRUE(lowered[n]) << "1/" << n << " never drawn";

  // Pattern 3 keeps the leader pattern 4 found and lowers by 0.3.
  Pattern()->SetLightPattern(3);
  Pattern()->LogicUpdate(1.0f);
  EXPECT_TRUE(Same(Bit(1), leader));
  EXPECT_NEAR(Bit(0).a, leader.a - 0.3f, 1e-5f);
  Pattern()->LogicUpdate(0.5f);
  EXPECT_TRUE(Same(Bit(0), leader));
  EXPECT_NEAR(Bit(1).a, leader.a - 0.3f, 1e-5f);
}

TEST_F(LightPatternTest, AnUnknownPatternOnlyResetsToWhite)
{
  Pattern()->SetLightPattern(1);
  // One step of pattern 1 has run, so the lights are no longer reset white and the next call has
  // something to undo.
  Pattern()->LogicUpdate(0.2f);
  Pattern()->SetLightPattern(9);
  for (int bit = 0; bit < 32; ++bit)
    EXPECT_TRUE(Same(Bit(bit), kWhite80));
  // Pattern 1 had almost 10 s left; it must not go on after the unknown number.
  Run(2.0f);
  for (int bit = 0; bit < 32; ++bit)
    EXPECT_TRUE(Same(Bit(bit), kWhite80));
}

TEST_F(LightPatternTest, TheSpaceEventStartsAPattern)
{
  // Goes through the space's hooks instead of calling the controller, and has taken effect on
  // return: no update runs before the checks.
  m_space->GetHooks().Call(Events::SetLightPattern, 0);
  EXPECT_EQ(Pattern()->m_pattern, 0);
  EXPECT_FLOAT_EQ(Pattern()->m_remaining, 7.0f);
  EXPECT_TRUE(Same(Bit(5), kWhite80));
}
