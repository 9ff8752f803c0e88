/*
 * Drives the cheat sequences with button presses and checks which of them become active and what
 * they do to the player. Presses take one of two routes: through a simulated pad, frame by frame,
 * or straight into the player object's ButtonPressed hook. The pad route also covers what happens
 * before a press is reported, while the hook route tests the sequence matching alone. Results are
 * read from the cheat component's sequence flags, the player controller's invulnerability and the
 * recorded CheatWin events.
 */
#include "components/combat/players/PlayerController.h"
#include "components/match/round/Cheats.h"
#include "components/match/ProbeFixture.h"

#include <string>
#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // The values double as indexes into the table in Bit, so their order must match it.
  enum Button : int
  {
    A = 0,
    B = 1,
    X = 2,
    Y = 3,
    UP = 4,
    DOWN = 5,
    LEFT = 6,
    RIGHT = 7,
  };

  // The XInput bit of each pad button number.
  std::uint16_t Bit(int button)
  {
    // There is no range check, so button must be 0 to 7. UP is 4 and gives 0x0001, A is 0 and
    // gives 0x1000.
    static const std::uint16_t bits[8] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0001, 0x0002, 0x0004, 0x0008};
    return bits[button];
  }

  class CheatsTest : public ProbeTest
  {
  protected:
    CheatsTest() : ProbeTest("cheats") {}

    void SetUp() override
    {
      ProbeTest::SetUp();
      Step();
    }

    // A player object on the pad with the cheats watching it.
    Handle MakePlayer(int pad)
    {
      Handle player = MakeObject({EComponent::BoxCollider, EComponent::SoundEmitter, EComponent::PlayerController,
                                  EComponent::GamePad, EComponent::Cheats},
                                 Vec3(0, 0, 0));
      // The controller and the pad component get the same number, which ties presses on one pad to
      // one player.
      Component<PlayerController>(player, EComponent::PlayerController)->playerNum = pad;
      SetField(Component<GameComponent>(player, EComponent::GamePad), "GamepadIndex", pad);
      return player;
    }

    Cheats *CheatsOf(Handle player) { return Component<Cheats>(player, EComponent::Cheats); }
    PlayerController *ControllerOf(Handle player)
    {
      return Component<PlayerController>(player, EComponent::PlayerController);
    }

    // Presses reported straight as the player controller reports them.
    void Report(Handle player, const std::vector<int> &buttons)
    {
      for (int button : buttons)
        if (GameObject *object = Object(player))
          object->GetHooks().Call(Events::ButtonPressed, button);
    }

    // Presses on the real pad, one frame down and one frame up each.
    void Press(int pad, const std::vector<int> &buttons)
    {
      for (int button : buttons)
      {
        PadInput input;
        input.m_buttons = Bit(button);
        SetPad(pad, input);
        // The pressed state has to last a frame, and so does the release after it. Without the
        // release, UP, UP would look like one held button.
        Step();
        ReleasePad(pad);
        Step();
      }
    }

  };
}

TEST_F(CheatsTest, TheFirstSequenceOnThePlayersPadTogglesInvulnerability)
{
  AttachPad(1);
  Handle mine = MakePlayer(0);
  Handle other = MakePlayer(1);
  Step();
  ASSERT_NE(CheatsOf(mine), nullptr);
  Press(0, {UP, UP, DOWN, DOWN, LEFT, RIGHT});
  EXPECT_TRUE(CheatsOf(mine)->m_sequences[0].active);
  EXPECT_TRUE(ControllerOf(mine)->m_combat.m_invulnerable);
  // Only the pad's own player.
  EXPECT_FALSE(CheatsOf(other)->m_sequences[0].active);
  EXPECT_FALSE(ControllerOf(other)->m_combat.m_invulnerable);

  // Completing the sequence a second time switches it off again, so the flag is a toggle.
  Press(0, {UP, UP, DOWN, DOWN, LEFT, RIGHT});
  EXPECT_FALSE(CheatsOf(mine)->m_sequences[0].active);
  EXPECT_FALSE(ControllerOf(mine)->m_combat.m_invulnerable) << "completed again, the player can be hurt";
}

TEST_F(CheatsTest, SequencesAdvanceBreakAndRestartAsPressed)
{
  Handle player = MakePlayer(0);
  Step();
  struct Case
  {
    const char *what;
    std::vector<int> presses;
    // Expected flags in the order of m_sequences; the checking loop runs to Cheats::SEQUENCES,
    // which must not exceed these four.
    bool active[4];
  };
  // In the fourth case the third UP comes where DOWN is due, so the DOWN, DOWN, LEFT, RIGHT after
  // it complete nothing. In the fifth, Y splits six UPs into three and three, which keeps the
  // third sequence from completing.
  const std::vector<Case> cases = {
      {"the first sequence", {UP, UP, DOWN, DOWN, LEFT, RIGHT}, {true, false, false, false}},
      {"the second", {UP, DOWN, UP, DOWN, UP, DOWN}, {false, true, false, false}},
      {"six ups", {UP, UP, UP, UP, UP, UP}, {false, false, true, false}},
      {"a third up breaks the first and does not restart it", {UP, UP, UP, DOWN, DOWN, LEFT, RIGHT},
       {false, false, false, false}},
      {"X breaks every sequence", {UP, UP, DOWN, X, DOWN, LEFT, RIGHT, UP, UP, UP, Y, UP, UP, UP},
       {false, false, false, false}},
      {"A and B are not reported and so never break", {UP, UP, DOWN, DOWN, LEFT, RIGHT}, {true, false, false, false}},
      {"one short of the end", {UP, RIGHT, DOWN, LEFT, UP}, {false, false, false, false}},
  };
  // Active flags outlast their case: the first sequence, switched on by the first case, would
  // still be on in the second, which expects it off.
  for (const Case &c : cases)
  {
    // A fresh player for every case.
    if (GameObject *object = Object(player))
      object->Destroy();
    Step();
    player = MakePlayer(0);
    Step();
    Report(player, c.presses);
    for (int s = 0; s < Cheats::SEQUENCES; ++s)
      EXPECT_EQ(CheatsOf(player)->m_sequences[s].active, c.active[s]) << c.what << ", sequence " << s + 1;
  }
}

TEST_F(CheatsTest, AAndBOnThePadNeverReachTheSequences)
{
  AttachPad(0);
  Handle player = MakePlayer(0);
  Step();
  // With A and B dropped, what remains is exactly the first sequence.
  Press(0, {UP, UP, A, DOWN, B, DOWN, LEFT, RIGHT});
  EXPECT_TRUE(CheatsOf(player)->m_sequences[0].active);
}

TEST_F(CheatsTest, AfterTheWinSequenceEveryPressSendsCheatWin)
{
  Handle player = MakePlayer(0);
  Step();
  // Clears earlier records so that the counts below start from zero.
  ProbeRecords().clear();
  Report(player, {UP, RIGHT, DOWN, LEFT, UP});
  EXPECT_EQ(CountRecords("CheatWin"), 0);
  Report(player, {DOWN});
  EXPECT_EQ(CountRecords("CheatWin"), 1) << "the completing press itself";
  // None of these presses continues the sequence, yet each sends one more event: 1 + 3 = 4.
  Report(player, {LEFT, X, UP});
  EXPECT_EQ(CountRecords("CheatWin"), 4);
  // The member is shown but read by nothing.
  SetField(CheatsOf(player), "enabled", true);
  Report(player, {RIGHT});
  EXPECT_EQ(CountRecords("CheatWin"), 5);
}
