#include "components/GameplayFixture.h"

#include "components/combat/players/PlayerController.h"
#include "components/physics/RigidBody.h"
#include "systems/input/Skynet.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // The shipped test arena with the shipped player content, end to end.
  class TestArenaTest : public GameplayTest
  {
  protected:
    GameplayOptions Options() const override
    {
      GameplayOptions options;
      // The drawing components are not needed to play; software drawing of
      // hundreds of frames would dominate the run.
      options.m_graphics = false;
      options.m_padBot = true;
      return options;
    }
  };
}

TEST_F(TestArenaTest, FourPlayersLandAndPlayWithThePadBot)
{
  LoadLevel("TestArena");
  ASSERT_NE(m_space, nullptr);
  ASSERT_EQ(m_space->GetName(), "TestArena");
  std::vector<Handle> players;
  for (int n = 1; n <= 4; ++n)
  {
    std::vector<Handle> found = ObjectsOf("Player" + std::to_string(n));
    ASSERT_EQ(found.size(), 1u) << n;
    players.push_back(found.front());
  }
  Step(60);
  for (int n = 0; n < 4; ++n)
  {
    auto *controller = Component<PlayerController>(players[n], EComponent::PlayerController);
    ASSERT_NE(controller, nullptr) << n;
    EXPECT_EQ(controller->playerNum, n);
    EXPECT_EQ(controller->m_weaponGroup, "Player" + std::to_string(n + 1) + "Weapon");
    EXPECT_TRUE(controller->m_movement.m_grounded) << "player " << n + 1 << " stands on its start surface";
  }
  EXPECT_EQ(Eval("engine.GetSpace('TestArena'):GetObject(" + std::to_string(static_cast<std::int32_t>(players[1])) +
                 "):GetComponent(ComponentDB.PlayerController):CurrentHealth()"),
            "50");

  // The bot plays pads 1 to 3 for a while: nobody leaves the walled arena and
  // no event meets a handler of other argument types.
  ::testing::internal::CaptureStderr();
  m_padBot->m_on = 1;
  Step(300);
  std::string asserts = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(asserts.find("Argument type error!"), std::string::npos) << asserts;
  EXPECT_EQ(LogCount("has been killed by player -1"), 0) << "a robot left the arena";
  EXPECT_EQ(LogCount("[ERROR]"), 0) << Log();
}
