#include "components/GameplayFixture.h"
#include "components/audio/SoundPlayer.h"
#include "components/graphics/SpriteLight.h"
#include "components/match/lights/BlockLights.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/lobby/Lobby.h"
#include "components/match/round/RoundController.h"
#include "engine/factory/ComponentCreator.h"
#include "support/FindByName.h"
#include "systems/audio/VantorAudio.h"
#include "systems/input/Skynet.h"

#include <string>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  constexpr unsigned KEY_ENTER = 13;
  constexpr unsigned KEY_A = 65;
  constexpr std::uint16_t PAD_START = 0x0010;

  // The game's own way in: the shipped levels and scripts, from the title to the arena.
  class MatchPath : public GameplayTest
  {
  protected:
    GameplayOptions Options() const override
    {
      GameplayOptions options;
      options.m_padBot = true;
      return options;
    }
    bool HasSpace(const char *name) { return m_engine->GetSpace(name) != nullptr; }
  };
}

TEST_F(MatchPath, EnterOnTheTitleLeadsToTheLobbyAndOnToTheArena)
{
  ::testing::internal::CaptureStderr();
  LoadLevel("Intro");
  Step(3);
  ASSERT_TRUE(HasSpace("IntroHud"));
  // The title waits for the players.
  StepSeconds(2.0f);
  EXPECT_TRUE(HasSpace("IntroHud"));
  TapKey(KEY_ENTER);
  Step(3);
  ASSERT_TRUE(HasSpace("Lobby")) << Log();
  EXPECT_FALSE(HasSpace("IntroHud"));
  GameSpace *lobby = m_engine->GetSpace("Lobby");
  ASSERT_NE(m_padBot, nullptr);
  EXPECT_EQ(m_padBot->m_on, 0) << "the bot does not play in the lobby";

  // The screen lands and the join texts come; player 1 joins from the keyboard.
  StepSeconds(1.2f);
  EXPECT_EQ(CountOf("JoinText", lobby), 4);
  TapKey(KEY_A);
  Step(3);
  EXPECT_TRUE(LobbyController::joined[0]);
  EXPECT_EQ(CountOf("Player1", lobby), 1);

  TapKey(KEY_ENTER);
  Step(2);
  EXPECT_EQ(CountOf("JoinText", lobby), 0);
  EXPECT_EQ(CountOf("Player1", lobby), 0);
  StepSeconds(3.6f);
  ASSERT_TRUE(HasSpace("Asteroid")) << Log();
  EXPECT_FALSE(HasSpace("Lobby"));
  EXPECT_EQ(m_padBot->m_on, 1) << "the bot plays the other pads in the match";
  // Wrong-argument calls are reported on standard error, not in the log.
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.find("Argument type error"), std::string::npos) << errors.substr(0, 4000);
  EXPECT_EQ(LogCount("Lua error"), 0) << Log();
}

// The title is not silent: its theme loops from the first frames until Start
// leads on, and the lobby does not carry it over.
TEST_F(MatchPath, TheTitlePlaysTheThemeUntilItLeadsToTheLobby)
{
  LoadLevel("Intro");
  Step(3);
  GameSpace *hud = m_engine->GetSpace("IntroHud");
  ASSERT_NE(hud, nullptr);
  const std::vector<Handle> title = ObjectsOf("", hud);
  ASSERT_EQ(title.size(), 1u);
  SoundPlayer *player = Component<SoundPlayer>(title[0], EComponent::SoundPlayer, hud);
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->IsPlaying("quelm")) << Log();
  ASSERT_NE(g_Audio, nullptr);
  Platform::Audio::Channel channel;
  ASSERT_EQ(g_Audio->GetLowLevelSystem().GetChannel(player->FindLoop("quelm")->m_channelIndex, &channel),
            Platform::Audio::OK);
  bool playing = false;
  EXPECT_EQ(channel.IsPlaying(&playing), Platform::Audio::OK);
  EXPECT_TRUE(playing) << "the theme is in the sound table and sounds";
  EXPECT_EQ(LogCount("is not in the sound table"), 0) << Log();

  StepSeconds(2.0f);
  EXPECT_EQ(channel.IsPlaying(&playing), Platform::Audio::OK);
  EXPECT_TRUE(playing) << "it loops";
  TapKey(KEY_ENTER);
  Step(3);
  ASSERT_TRUE(HasSpace("Lobby")) << Log();
  playing = true;
  channel.IsPlaying(&playing);
  EXPECT_FALSE(playing) << "the title's theme ends with the title";
}

TEST_F(MatchPath, StartOnAPadLeadsFromTheTitleToTheLobby)
{
  AttachPad(0);
  LoadLevel("Intro");
  Step(3);
  PadInput start;
  start.m_buttons = PAD_START;
  SetPad(0, start);
  Step(1);
  ReleasePad(0);
  Step(3);
  EXPECT_TRUE(HasSpace("Lobby")) << Log();
}

TEST_F(MatchPath, TheLobbyStrobesTheLightsAtTheStartAndDarkensThemBeforeTheArena)
{
  // The graphics system owns the sprite light's creator; none runs here.
  static ComponentCreatorType<SpriteLight> spriteLightCreator(EComponent::SpriteLight);
  m_engine->m_factory.AddComponentCreator(&spriteLightCreator, GET_TYPE(SpriteLight));
  LoadLevel("Lobby");
  GameSpace *lobby = m_engine->GetSpace("Lobby");
  ASSERT_NE(lobby, nullptr);
  Handle light = MakeObject({EComponent::SpriteLight, EComponent::BlockLights}, Vec3(0, 0, 0), lobby);
  auto lights = [&] { return Component<BlockLights>(light, EComponent::BlockLights, lobby); };
  ASSERT_NE(lights(), nullptr);
  lights()->m_group = 4;
  StepSeconds(1.2f);
  EXPECT_FALSE(lights()->m_overrideActive);

  TapKey(KEY_ENTER);
  Step(2);
  ASSERT_TRUE(lights()->m_overrideActive);
  EXPECT_EQ(lights()->m_current.fx, static_cast<unsigned>(BlockLights::FX_BLINK));
  EXPECT_FLOAT_EQ(lights()->m_current.color.r, 0.3f);
  EXPECT_FLOAT_EQ(lights()->m_current.value5, 0.02f);
  EXPECT_FLOAT_EQ(lights()->m_current.value3, 5.0f);
  EXPECT_FLOAT_EQ(lights()->m_current.value1, 0.6f);
  // The strobe runs its two seconds; 1.75 s before the change the lights go dark.
  StepSeconds(1.0f);
  EXPECT_EQ(lights()->m_current.fx, static_cast<unsigned>(BlockLights::FX_BLINK));
  StepSeconds(0.9f);
  EXPECT_EQ(lights()->m_current.fx, static_cast<unsigned>(BlockLights::FX_STATIC));
  EXPECT_FLOAT_EQ(lights()->m_current.color.r, 0.1f);
  EXPECT_FLOAT_EQ(lights()->m_current.value1, 2.75f);
  EXPECT_GT(lights()->m_overrideTimer, 2.0f);
}

namespace
{
  class ArenaPath : public MatchPath
  {
  protected:
    GameObject *Find(const char *name) { return TestSupport::FindByName(m_space, name); }
    RoundController *Round()
    {
      GameObject *match = Find("LevelLogic");
      return match ? match->GetComponent<RoundController>(EComponent::RoundController) : nullptr;
    }
    Level1_Logic *Logic()
    {
      GameObject *match = Find("LevelLogic");
      return match ? match->GetComponent<Level1_Logic>(EComponent::Level1_Logic) : nullptr;
    }
    // Steps until the condition holds; the frames it took, or -1 past the limit.
    template <typename F>
    int Until(F condition, float seconds)
    {
      int limit = static_cast<int>(seconds / Dt());
      for (int frame = 0; frame < limit; ++frame)
      {
        if (condition())
          return frame;
        Step();
      }
      return condition() ? limit : -1;
    }
  };
}

TEST_F(ArenaPath, TheSlotMachineChoosesTheRoundsAndTheCoinsAreCashedInThenGameOverLeadsToTheLobby)
{
  ::testing::internal::CaptureStderr();
  LoadLevel("Asteroid");
  ASSERT_NE(Round(), nullptr);
  m_padBot->m_on = 1;
  // The intro and the round start, then the level slot machine drops in and chooses.
  ASSERT_GE(Until([&] { return Round()->m_state == RoundController::STATE_IN_ROUND; }, 15.0f), 0);
  ASSERT_GE(Until([&] { return CountOf("LevelSlotMachine") == 1; }, 2.0f), 0);
  ASSERT_GE(Until([&] { return CountOf("LevelSlotMachine") == 0; }, 20.0f), 0) << Log();
  const int mode = Logic()->mode;
  EXPECT_TRUE(mode == 2 || mode == 3 || mode == 4) << mode;
  EXPECT_EQ(Round()->m_mode, mode);

  // A short round; player 1 has coins to cash in.
  Logic()->coins[0] = 800;
  Round()->m_timer = 1.0f;
  ASSERT_GE(Until([&] { return Round()->m_state == RoundController::STATE_ROUND_OVER; }, 5.0f), 0);
  EXPECT_GE(Until([&] { return CountOf("ResultsTV") == 1; }, 8.0f), 0) << "the round's results";
  ASSERT_GE(Until([&] { return CountOf("p1_coinTotal") == 1; }, 15.0f), 0);
  EXPECT_EQ(CountOf("p2_coinTotal") + CountOf("p3_coinTotal") + CountOf("p4_coinTotal"), 3);
  ASSERT_GE(Until([&] { return CountOf("playerSlotMachine") == 1; }, 5.0f), 0) << "500 coins drop a machine";
  ASSERT_GE(Until([&] { return Round()->m_state == RoundController::STATE_ROUND_START; }, 12.0f), 0);
  EXPECT_EQ(Round()->m_round, 2);
  // The counters cleared themselves away.
  ASSERT_GE(Until([&] { return CountOf("p1_coinTotal") == 0 && CountOf("playerSlotMachine") == 0; }, 6.0f), 0);

  // The next round is chosen again; make it the last.
  ASSERT_GE(Until([&] { return Round()->m_state == RoundController::STATE_IN_ROUND; }, 5.0f), 0);
  ASSERT_GE(Until([&] { return CountOf("LevelSlotMachine") == 1; }, 2.0f), 0);
  ASSERT_GE(Until([&] { return CountOf("LevelSlotMachine") == 0; }, 20.0f), 0);
  EXPECT_NE(Logic()->mode, static_cast<int>(GameMode::SlotPhase));
  Round()->m_round = Round()->m_rounds;
  Round()->m_timer = 1.0f;
  ASSERT_GE(Until([&] { return Round()->m_state == RoundController::STATE_GAME_OVER; }, 30.0f), 0);
  EXPECT_GE(Until([&] { return CountOf("ResultsTV") == 1; }, 6.0f), 0) << "the final results";
  KeyDown(8);
  Step(3);
  KeyUp(8);
  Step(2);
  EXPECT_TRUE(HasSpace("Lobby"));
  EXPECT_FALSE(HasSpace("Asteroid"));
  // Wrong-argument calls are reported on standard error, not in the log.
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.find("Argument type error"), std::string::npos) << errors.substr(0, 4000);
}

TEST_F(MatchPath, PadsJoinWithAAndAnyPadsStartLeavesForTheArena)
{
  constexpr std::uint16_t PAD_A = 0x1000;
  AttachPad(2);
  LoadLevel("Lobby");
  GameSpace *lobby = m_engine->GetSpace("Lobby");
  ASSERT_NE(lobby, nullptr);
  StepSeconds(1.2f);
  auto press = [&](int pad, std::uint16_t buttons) {
    PadInput input;
    input.m_buttons = buttons;
    SetPad(pad, input);
    Step();
    ReleasePad(pad);
    Step(2);
  };
  press(2, PAD_A);
  EXPECT_TRUE(LobbyController::joined[2]);
  EXPECT_FALSE(LobbyController::joined[0]);
  ASSERT_EQ(CountOf("Player3", lobby), 1);
  Vec3 at = Position(ObjectsOf("Player3", lobby)[0], lobby);
  EXPECT_NEAR(at.x, 600.0f, 60.0f);
  // Twice on one pad: one join, one robot.
  press(0, PAD_A);
  press(0, PAD_A);
  EXPECT_TRUE(LobbyController::joined[0]);
  EXPECT_EQ(CountOf("Player1", lobby), 1);
  EXPECT_FALSE(LobbyController::joined[1]);
  EXPECT_EQ(CountOf("Player2", lobby), 0);
  // The keyboard's A is the first player's, and only theirs.
  TapKey(KEY_A);
  Step(2);
  EXPECT_FALSE(LobbyController::joined[1]);
  EXPECT_FALSE(LobbyController::joined[3]);

  // Start on a pad that never joined still starts the match.
  press(1, PAD_START);
  EXPECT_EQ(CountOf("JoinText", lobby), 0);
  EXPECT_EQ(CountOf("Player1", lobby) + CountOf("Player3", lobby), 0);
  StepSeconds(3.6f);
  EXPECT_TRUE(HasSpace("Asteroid"));
}
