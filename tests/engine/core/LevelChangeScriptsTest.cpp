// Level changes and the removal of every space while the scripts act on
// them: spaces made in removal handlers, level changes asked for while a
// level loads, level names that lead out of the levels folder.
#include "modules/lua/LuaEngineFixture.h"
#include "systems/editor/TempContent.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace Framework
{
  namespace
  {
    std::size_t Count(const std::string &text, const std::string &what)
    {
      std::size_t count = 0;
      for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
      return count;
    }

    // A space of each name in its own level of the same name plus "Level".
    void WriteLevel(const std::string &level, const std::string &space)
    {
      std::ofstream("content/data/levels/" + level + ".level", std::ios::binary) << space << "\r\n";
      std::ofstream("content/data/spaces/" + space + ".space", std::ios::binary) << space << "\r\n";
    }

    // Makes a space each time a space is removed; the cap only keeps a
    // run without bounded removal from going on for ever.
    const char *const s_breeder = R"(
      bred = 0
      hook.Add('GameSpaceRemoved', 'breeder', function(name)
        if bred < 2000 then
          bred = bred + 1
          print('bred a space')
          engine.CreateSpace('Bred')
        end
      end)
    )";
  }

  class LevelChangeScripts : public LuaEngineTest
  {
  protected:
    // The scripts are read from the repository; the content is a folder of the test's own.
    void SetUp() override
    {
      LuaEngineTest::SetUp();
      m_content.emplace();
    }
    void TearDown() override
    {
      if (!m_shutDown)
        m_engine->Shutdown();
      delete m_engine;
      m_content.reset();
    }

    std::string Logged(const std::function<void()> &step)
    {
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      step();
      std::string out = testing::internal::GetCapturedStdout();
      return out + testing::internal::GetCapturedStderr();
    }

    std::optional<Testing::TempContent> m_content;
    bool m_shutDown = false;
  };

  TEST_F(LevelChangeScripts, AQuitEndsWhileRemovalHandlersKeepMakingSpaces)
  {
    Run(s_breeder);
    m_engine->CreateSpace("First");
    std::string log = Logged([this] { m_engine->Shutdown(); });
    m_shutDown = true;
    EXPECT_TRUE(m_engine->GetSpaces().empty());
    EXPECT_EQ(Count(log, "bred a space"), static_cast<std::size_t>(Engine::s_spaceRemovalPasses));
    EXPECT_EQ(Count(log, "removed without them"), 1u) << log;
  }

  TEST_F(LevelChangeScripts, ALevelChangeRemovesTheSpacesThatRemovalHandlersMake)
  {
    WriteLevel("Next", "NextSpace");
    Run(s_breeder);
    m_engine->CreateSpace("Old");
    m_engine->ChangeLevel("Next");
    std::string log = Logged([this] { Frame(); });
    ASSERT_EQ(m_engine->GetSpaces().size(), 1u) << log;
    EXPECT_EQ(m_engine->GetSpaces()[0]->GetName(), "NextSpace");
    EXPECT_EQ(Count(log, "bred a space"), static_cast<std::size_t>(Engine::s_spaceRemovalPasses));
    EXPECT_EQ(Count(log, "removed without them"), 1u) << log;
    EXPECT_EQ(m_engine->m_currentLevel, "Next");
  }

  TEST_F(LevelChangeScripts, TheEditorComesBackWhileRemovalHandlersKeepMakingSpaces)
  {
    m_engine->CreateSpace("Edited");
    Logged([this] {
      Engine::SetPIE(true);
      Frame();
      Frame();
    });
    ASSERT_TRUE(Engine::InPIE());
    ASSERT_NE(m_engine->GetSpace("Edited"), nullptr);
    Run(s_breeder);
    std::string log = Logged([this] {
      Engine::SetPIE(false);
      Frame();
      Frame();
    });
    EXPECT_FALSE(Engine::InPIE());
    ASSERT_EQ(m_engine->GetSpaces().size(), 1u) << log;
    EXPECT_EQ(m_engine->GetSpaces()[0]->GetName(), "Edited");
    EXPECT_EQ(Count(log, "removed without them"), 1u) << log;
  }

  // A handler of a new space that asks for another level while one loads:
  // the level that loaded is the one entered, and the request comes after.
  TEST_F(LevelChangeScripts, ALevelChangeAskedForWhileALevelLoadsComesAfterIt)
  {
    WriteLevel("Asteroid", "AsteroidSpace");
    WriteLevel("Lobby", "LobbySpace");
    Run(R"(
      hook.Add('GameSpaceAdded', 'redirect', function(name)
        if name == 'AsteroidSpace' then engine.ChangeLevel('Lobby') end
      end)
    )");
    m_engine->ChangeLevel("Asteroid");
    std::string log = Logged([this] { Frame(); });
    EXPECT_EQ(m_engine->m_currentLevel, "Asteroid");
    EXPECT_EQ(m_engine->m_levelsEntered, 1);
    EXPECT_NE(m_engine->GetSpace("AsteroidSpace"), nullptr);
    EXPECT_NE(log.find("Level Asteroid entered"), std::string::npos) << log;
    EXPECT_EQ(log.find("Level Lobby entered"), std::string::npos) << log;
    EXPECT_TRUE(m_engine->m_levelChange);

    log = Logged([this] { Frame(); });
    EXPECT_EQ(m_engine->m_currentLevel, "Lobby");
    EXPECT_EQ(m_engine->m_levelsEntered, 2);
    EXPECT_EQ(m_engine->GetSpace("AsteroidSpace"), nullptr);
    EXPECT_NE(m_engine->GetSpace("LobbySpace"), nullptr);
    EXPECT_NE(log.find("Level Lobby entered"), std::string::npos) << log;
    EXPECT_FALSE(m_engine->m_levelChange);
  }

  // A level name is a plain name, from the game's own code and from scripts
  // alike: one that leads out of the levels folder changes nothing.
  TEST_F(LevelChangeScripts, LevelNamesThatLeaveTheLevelsFolderAreRefused)
  {
    WriteLevel("Asteroid", "AsteroidSpace");
    std::filesystem::create_directories("elsewhere");
    std::ofstream("elsewhere/evil.level", std::ios::binary) << "EvilSpace\r\n";
    std::ofstream("content/data/spaces/EvilSpace.space", std::ios::binary) << "EvilSpace\r\n";
    m_engine->CreateSpace("Kept");
    const std::string refused[] = {"../../../elsewhere/evil", "../levels/Asteroid", "/Asteroid", "levels\\..\\x", ""};
    for (const std::string &name : refused)
    {
      for (bool script : {false, true})
      {
        std::string log = Logged([&] {
          if (script)
          {
            lua_pushstring(L, name.c_str());
            lua_setglobal(L, "levelName");
            EXPECT_EQ(luaL_dostring(L, "engine.ChangeLevel(levelName)"), LUA_OK);
            lua_settop(L, 0);
          }
          else
            m_engine->ChangeLevel(name.c_str());
          Frame();
        });
        EXPECT_FALSE(m_engine->m_levelChange) << name;
        EXPECT_NE(m_engine->GetSpace("Kept"), nullptr) << name << (script ? " from a script" : "");
        EXPECT_EQ(m_engine->GetSpace("AsteroidSpace"), nullptr) << name;
        EXPECT_EQ(m_engine->GetSpace("EvilSpace"), nullptr) << name;
        EXPECT_EQ(m_engine->m_levelsEntered, 0) << name;
        EXPECT_EQ(Count(log, "is not loaded: a level is named by a plain name"), 1u) << name << "\n" << log;
      }
    }
    m_engine->ChangeLevel("Asteroid");
    Frame();
    EXPECT_NE(m_engine->GetSpace("AsteroidSpace"), nullptr);
  }
}
