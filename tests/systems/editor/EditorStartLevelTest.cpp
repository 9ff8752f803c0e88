#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempContent.h"
#include "components/graphics/SpriteLight.h"
#include "engine/core/Engine.h"
#include "engine/core/TestRun.h"
#include "systems/anttweak/AntTweakModule.h"
#include "systems/debug/Debug.h"
#include "systems/editor/EditorBar.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"
#include "support/StatisticsAway.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // A level of one space with one lamp whose light fades as soon as the
  // space runs: a running level shows another brightness from its first picture on.
  void WriteLampLevel()
  {
    std::ofstream("content/data/levels/Lamps.level", std::ios::binary) << "Lamps\r\n";
    std::ofstream("content/data/spaces/Lamps.space", std::ios::binary)
      << "Lamps\r\n"
         "GameObject\r\n{\r\n"
         "  name std::string \"Lamp\"\r\n"
         "  archetype std::string \"\"\r\n"
         "  Transform\r\n  {\r\n  }\r\n"
         "  SpriteLight\r\n  {\r\n"
         "    m_layer unsignedint 0\r\n"
         "    m_isOn bool true\r\n"
         "    m_emissive bool true\r\n"
         "    m_brightness LightColor\r\n    {\r\n"
         "      R float 0.750000\r\n      G float 0.800000\r\n      B float 1.000000\r\n      A float 0.800000\r\n"
         "    }\r\n  }\r\n"
         "  BlockLights\r\n  {\r\n"
         "    m_group int 1\r\n"
         "    m_defaultSettings BlockLights::LightSettings\r\n    {\r\n"
         "      fx unsignedint 3\r\n"
         "    }\r\n  }\r\n"
         "}\r\n";
  }

  // The program's own start-up with the command line given, in a folder of
  // its own; the globals the command line sets are put back afterwards.
  class EditorStartLevel : public testing::Test
  {
  protected:
    void SetUp() override
    {
      m_savedOptions = GetTestOptions();
      g_WindowActive = true;
      WriteLampLevel();
    }
    void TearDown() override
    {
      if (m_engine)
      {
        m_engine->Shutdown();
        delete m_engine;
      }
      g_EditorMode = false;
      g_DebugKeys = false;
      GetTestOptions() = m_savedOptions;
    }

    void Start(std::vector<std::string> args)
    {
      args.insert(args.begin(), "quorvik");
      std::vector<char *> argv;
      for (std::string &arg : args)
        argv.push_back(arg.data());
      m_engine = CreateEngine(static_cast<int>(argv.size()), argv.data());
      TestSupport::SendStatisticsAway(*m_engine);
      ResetObjectBarTiling();
      InitializeEngine();
    }

    void Frames(int count)
    {
      for (int i = 0; i < count; ++i)
      {
        g_WindowActive = true;
        m_engine->Update();
      }
    }

    SpriteLight *Lamp(GameSpace *space)
    {
      for (std::uint32_t i = 0; i < space->GetObjectPool().Count(); ++i)
      {
        auto *object = space->GetObjectPool().GetAs<GameObject>(i);
        if (object->m_alive && object->m_name == "Lamp")
          return object->GetComponent<SpriteLight>(EComponent::SpriteLight);
      }
      return nullptr;
    }

    TempContent m_content;
    TestOptions m_savedOptions;
    Engine *m_engine = nullptr;
  };
}

// "-editor -level NAME" opens the level as the editor's "Load Level" does:
// to be edited, standing still with each space's bar, never played, so the
// first picture shows the level as it is stored (its lamps lit as saved).
TEST_F(EditorStartLevel, TheLevelOpensPausedWithItsBarsAsLoadLevelOpensIt)
{
  Start({"-editor", "-level", "Lamps"});
  Frames(1);
  GameSpace *space = m_engine->GetSpace("Lamps");
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(m_engine->m_currentLevel, "Lamps");
  EXPECT_EQ(m_engine->m_levelsEntered, 1);
  EXPECT_TRUE(space->GetPaused());
  ASSERT_NE(g_AntTweak, nullptr);
  EXPECT_NE(g_AntTweak->GetBar(space->m_tweakHandle), nullptr);
  EXPECT_NE(g_AntTweak->GetBar(g_EditorBarHandle), nullptr);
  Frames(30);
  ASSERT_NE(Lamp(space), nullptr);
  EXPECT_FLOAT_EQ(Lamp(space)->m_brightness.a, 0.8f);
  EXPECT_TRUE(m_engine->m_editing);
  EXPECT_FALSE(Engine::InPIE());
}

// The game enters a start level as it enters any level: running.
TEST_F(EditorStartLevel, OutsideTheEditorTheStartLevelRuns)
{
  Start({"-level", "Lamps"});
  Frames(30);
  GameSpace *space = m_engine->GetSpace("Lamps");
  ASSERT_NE(space, nullptr);
  EXPECT_FALSE(space->GetPaused());
  ASSERT_NE(Lamp(space), nullptr);
  EXPECT_LT(Lamp(space)->m_brightness.a, 0.5f);
}
