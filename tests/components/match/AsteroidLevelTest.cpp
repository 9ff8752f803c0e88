#include "components/match/ChipController.h"
#include "components/match/Level1_Logic.h"
#include "components/match/RoundController.h"
#include "components/physics/BoxCollider.h"
#include "modules/lua/LuaEngineFixture.h"
#include "modules/lua/interface/LuaInterface.h"

using namespace Framework;

namespace
{
  // The shipped arena level, loaded as the game loads it.
  class AsteroidLevel : public LuaEngineTest
  {
  protected:
    GameObject *Find(GameSpace *space, const std::string &name)
    {
      ObjectPool &pool = space->GetObjectPool();
      for (std::uint32_t i = 0; i < pool.Count(); ++i)
      {
        auto *object = static_cast<GameObject *>(pool.Get(i));
        if (object->m_alive && object->m_name == name)
          return object;
      }
      return nullptr;
    }
  };
}

TEST_F(AsteroidLevel, TheMatchObjectAndWalkablePlatformsLoad)
{
  m_engine->ChangeLevel("Asteroid");
  testing::internal::CaptureStdout();
  Frame();
  std::string log = testing::internal::GetCapturedStdout();
  GameSpace *space = m_engine->GetSpace("Asteroid");
  ASSERT_NE(space, nullptr) << log;
  GameObject *match = Find(space, "LevelLogic");
  ASSERT_NE(match, nullptr);
  auto *logic = match->GetComponent<Level1_Logic>(EComponent::Level1_Logic);
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->numOfPlayers, 4);
  EXPECT_FLOAT_EQ(logic->roundTimer, 93.0f);
  EXPECT_NE(match->GetComponent<RoundController>(EComponent::RoundController), nullptr);
  EXPECT_NE(match->GetComponent<ChipController>(EComponent::ChipController), nullptr);
  EXPECT_TRUE(match->HasComponentOfType(EComponent::SoundEmitter));
  EXPECT_TRUE(match->HasComponentOfType(EComponent::GamePad));
  for (const char *name : {"Floor", "Ceiling", "LeftWall", "RightWall", "UpperLedge", "LowerLedge"})
  {
    GameObject *platform = Find(space, name);
    ASSERT_NE(platform, nullptr) << name;
    auto *box = platform->GetComponent<BoxCollider>(EComponent::BoxCollider);
    ASSERT_NE(box, nullptr) << name;
    EXPECT_TRUE(box->m_snap) << name;
  }
  EXPECT_EQ(log.find("Argument type error"), std::string::npos) << log;
}

TEST_F(AsteroidLevel, TheIntroRunsAndTheHudDrawsWithoutScriptErrors)
{
  m_engine->ChangeLevel("Asteroid");
  testing::internal::CaptureStdout();
  Frame();
  Handle matchHandle = Find(m_engine->GetSpace("Asteroid"), "LevelLogic")->m_self;
  for (int i = 0; i < 560; ++i)
  {
    Frame();
    LuaInterface::CallFunction(L, "gui.Draw");
  }
  std::string log = testing::internal::GetCapturedStdout();
  GameObject *match = m_engine->GetSpace("Asteroid")->GetObject(matchHandle);
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->GetComponent<RoundController>(EComponent::RoundController)->m_state,
            RoundController::STATE_ROUND_START);
  EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
  EXPECT_EQ(log.find("Argument type error"), std::string::npos) << log;
}
