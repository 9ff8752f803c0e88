#include "components/GameplayFixture.h"
#include "components/graphics/SpriteLight.h"
#include "components/match/BlockLights.h"
#include "components/match/Lobby.h"
#include "engine/factory/ComponentCreator.h"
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
  EXPECT_EQ(LogCount("Argument type error"), 0) << Log();
  EXPECT_EQ(LogCount("Lua error"), 0) << Log();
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
