// Level changes and the removal of every space while the scripts act on
// them: spaces made in removal handlers, level changes asked for while a
// level loads, level names that lead out of the levels folder.
#include "engine/core/ContentEngineFixture.h"
#include "physicslib/PhysicsSpace.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

namespace Framework
{
  namespace
  {
    // A space of each name in its own level of the same name plus "Level".
    void WriteLevel(const std::string &level, const std::string &space)
    {
      std::ofstream("content/data/levels/" + level + ".level", std::ios::binary) << space << "\r\n";
      std::ofstream("content/data/spaces/" + space + ".space", std::ios::binary) << space << "\r\n";
    }

    // Makes `perRemoval` spaces each time a space is removed (while it may),
    // each holding an object with a body; the cap only keeps a run without
    // bounded removal from going on for ever.
    std::string Breeder(int perRemoval)
    {
      return "perRemoval = " + std::to_string(perRemoval) + R"(
      bred = 0
      hook.Add('GameSpaceRemoved', 'breeder', function(name)
        for i = 1, perRemoval do
          if bred < 5000 then
            local space = engine.CreateSpace('Bred')
            if space then
              bred = bred + 1
              print('bred a space')
              space:CreateObject('Body')
            end
          end
        end
      end)
    )";
    }

    void WriteBodyArchetype()
    {
      std::ofstream("content/data/archetypes/Body.arche", std::ios::binary)
          << "GameObject\r\n{\r\n  name std::string \"Body\"\r\n  Transform\r\n  {\r\n  }\r\n"
             "  BoxCollider\r\n  {\r\n    m_width float 10.000000\r\n    m_height float 10.000000\r\n  }\r\n}\r\n";
    }
  }

  class LevelChangeScripts : public ContentEngineTest
  {
  protected:
    // Asks for the level from the game's code or from a script, then runs a frame; what it logged.
    std::string ChangeLevelAndFrame(const std::string &name, bool script)
    {
      return Logged([&] {
        if (script)
        {
          lua_pushlstring(L, name.data(), name.size());
          lua_setglobal(L, "levelName");
          EXPECT_EQ(luaL_dostring(L, "engine.ChangeLevel(levelName)"), LUA_OK);
          lua_settop(L, 0);
        }
        else
          m_engine->ChangeLevel(name.c_str());
        Frame();
      });
    }
  };

  // One, two and many spaces made per removal: the passes bound the first,
  // the spaces made bound the others, which would double (or worse) with
  // every pass; the many are made by one handler in a loop.
  class LevelChangeScriptsBreeding : public LevelChangeScripts, public testing::WithParamInterface<int>
  {
  protected:
    void SetUp() override
    {
      LevelChangeScripts::SetUp();
      WriteBodyArchetype();
    }

    // The spaces the breeder made, within the bound of the removal.
    void ExpectBoundedBreeding(const std::string &log)
    {
      const std::size_t bred = Count(log, "bred a space");
      if (GetParam() == 1)
      {
        EXPECT_EQ(bred, static_cast<std::size_t>(Engine::s_spaceRemovalPasses));
      }
      EXPECT_LE(bred, static_cast<std::size_t>(Engine::s_spacesMadeWhileRemoving));
      EXPECT_LE(Count(log, "No space is made: the scripts have made"), 1u);
      EXPECT_EQ(Count(log, "removed without them"), 1u) << log.substr(0, 2000);
      EXPECT_EQ(Count(log, "Lua error"), 0u) << log.substr(0, 2000);
    }
  };

  INSTANTIATE_TEST_SUITE_P(PerRemoval, LevelChangeScriptsBreeding, testing::Values(1, 2, 1000));

  TEST_P(LevelChangeScriptsBreeding, AQuitEndsWhileRemovalHandlersKeepMakingSpaces)
  {
    Run(Breeder(GetParam()));
    m_engine->CreateSpace("First");
    std::string log = Logged([this] { m_engine->Shutdown(); });
    m_shutDown = true;
    EXPECT_TRUE(m_engine->GetSpaces().empty());
    ExpectBoundedBreeding(log);
  }

  TEST_P(LevelChangeScriptsBreeding, ALevelChangeRemovesTheSpacesThatRemovalHandlersMake)
  {
    WriteLevel("Next", "NextSpace");
    Run(Breeder(GetParam()));
    m_engine->CreateSpace("Old");
    m_engine->ChangeLevel("Next");
    std::string log = Logged([this] { Frame(); });
    ASSERT_EQ(m_engine->GetSpaces().size(), 1u) << log.substr(0, 2000);
    EXPECT_EQ(m_engine->GetSpaces()[0]->GetName(), "NextSpace");
    ExpectBoundedBreeding(log);
    EXPECT_EQ(m_engine->m_currentLevel, "Next");
  }

  TEST_P(LevelChangeScriptsBreeding, TheEditorComesBackWhileRemovalHandlersKeepMakingSpaces)
  {
    m_engine->CreateSpace("Edited");
    Logged([this] {
      Engine::SetPIE(true);
      Frame();
      Frame();
    });
    ASSERT_TRUE(Engine::InPIE());
    ASSERT_NE(m_engine->GetSpace("Edited"), nullptr);
    Run(Breeder(GetParam()));
    std::string log = Logged([this] {
      Engine::SetPIE(false);
      Frame();
      Frame();
    });
    EXPECT_FALSE(Engine::InPIE());
    ASSERT_EQ(m_engine->GetSpaces().size(), 1u) << log.substr(0, 2000);
    EXPECT_EQ(m_engine->GetSpaces()[0]->GetName(), "Edited");
    EXPECT_EQ(Count(log, "removed without them"), 1u) << log.substr(0, 2000);
    // The played space goes at the end of the frame as any destroyed space
    // does; what its removal makes goes with the bounded removal after.
    EXPECT_LE(Count(log, "bred a space"), static_cast<std::size_t>(Engine::s_spacesMadeWhileRemoving + GetParam()));
  }

  // Every route by which a removal handler makes spaces goes through the one
  // count: new spaces, copies of a space (each loaded from the copied file)
  // and copies whose objects make a space of their own as they load. Each
  // handler asks for thousands (copies until one is refused); at a quit and
  // at a level change the removal makes no more than it allows.
  struct SpaceRoute
  {
    const char *name;
    const char *handler;
  };

  const SpaceRoute s_spaceRoutes[] = {
      {"NewSpaces", R"(
        for i = 1, 3000 do engine.CreateSpace('Bred') end
      )"},
      {"Copies", R"(
        local space = engine.CreateSpace('Copied')
        if space then
          space:CreateObject('Body')
          for i = 1, 3000 do
            if not space:MakeCopy('') then break end
          end
        end
      )"},
      {"CopiesWhoseObjectsMakeSpaces", R"(
        local space = engine.CreateSpace('Spawning')
        if space then
          space:CreateObject('Spawner')
          for i = 1, 3000 do
            if not space:MakeCopy('') then break end
          end
        end
      )"},
  };

  class LevelChangeScriptsRoutes : public LevelChangeScripts,
                                   public testing::WithParamInterface<std::tuple<SpaceRoute, bool>>
  {
  protected:
    void SetUp() override
    {
      LevelChangeScripts::SetUp();
      WriteBodyArchetype();
      std::ofstream("content/data/archetypes/Spawner.arche", std::ios::binary)
          << "GameObject\r\n{\r\n  name std::string \"Spawner\"\r\n  Transform\r\n  {\r\n  }\r\n"
             "  LuaComponent\r\n  {\r\n    name std::string \"Spawner\"\r\n    loadCommand std::string \"\"\r\n"
             "  }\r\n}\r\n";
      WriteLevel("Next", "NextSpace");
      Run(std::string(R"(
        components.Register('Spawner', { Attach = function(self) engine.CreateSpace('Spawned') end })
        hook.Add('GameSpaceRemoved', 'maker', function(name)
      )") + std::get<0>(GetParam()).handler + "\nend)");
    }
  };

  INSTANTIATE_TEST_SUITE_P(Routes, LevelChangeScriptsRoutes,
                           testing::Combine(testing::ValuesIn(s_spaceRoutes), testing::Bool()),
                           [](const testing::TestParamInfo<std::tuple<SpaceRoute, bool>> &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "AtALevelChange" : "AtQuit");
                           });

  TEST_P(LevelChangeScriptsRoutes, TheRemovalOfEverySpaceMakesNoMoreSpacesThanItAllows)
  {
    const bool levelChange = std::get<1>(GetParam());
    m_engine->CreateSpace("Old");
    const std::uint64_t before = m_engine->m_spacesMade;
    std::string log = Logged([&] {
      if (levelChange)
      {
        m_engine->ChangeLevel("Next");
        Frame();
      }
      else
      {
        m_engine->Shutdown();
        m_shutDown = true;
      }
    });
    // The level loaded after the removal makes one space of its own.
    const std::uint64_t made = m_engine->m_spacesMade - before - (levelChange ? 1 : 0);
    EXPECT_LE(made, static_cast<std::uint64_t>(Engine::s_spacesMadeWhileRemoving)) << log.substr(0, 2000);
    EXPECT_GE(made, static_cast<std::uint64_t>(Engine::s_spacesMadeWhileRemoving) / 2) << log.substr(0, 2000);
    EXPECT_EQ(Count(log, "No space is made: the scripts have made"), 1u) << log.substr(0, 2000);
    EXPECT_EQ(Count(log, "removed without them"), 1u) << log.substr(0, 2000);
    EXPECT_EQ(Count(log, "Lua error"), 0u) << log.substr(0, 2000);
    if (levelChange)
    {
      ASSERT_EQ(m_engine->GetSpaces().size(), 1u);
      EXPECT_EQ(m_engine->GetSpaces()[0]->GetName(), "NextSpace");
      Run("hook.Remove('GameSpaceRemoved', 'maker')");
    }
    else
      EXPECT_TRUE(m_engine->GetSpaces().empty());
  }

  // A handler that makes two spaces for each one removed and removes them:
  // they go at the frame's end, whose removal would double them every frame.
  // It counts what its scripts make by the bound of the removal of every
  // space, by each route: the breed ends within the bound, the program goes
  // on, and the frame after, spaces and copies are made again.
  struct BreedRoute
  {
    const char *name;
    // Makes one space; true when it was made.
    const char *make;
  };

  const BreedRoute s_breedRoutes[] = {
      {"NewSpaces", "return engine.CreateSpace('Bred' .. made) ~= nil"},
      {"Copies", "return engine.GetSpace('Source'):MakeCopy('') ~= nil"},
  };

  class FrameEndBreeder : public LevelChangeScripts
  {
  protected:
    // `perRemoval` spaces made and removed for each one removed.
    void StartBreeder(const char *make, int perRemoval = 2)
    {
      WriteBodyArchetype();
      GameSpace *source = m_engine->CreateSpace("Source");
      ASSERT_NE(source->CreateObject("Body"), nullptr);
      // The cap keeps a run without the bound from going on for ever.
      Run(std::string("function MakeOne() ") + make + " end\nperRemoval = " + std::to_string(perRemoval) + R"(
        made = 0
        hook.Add('GameSpaceAdded', 'last', function(name) last = name end)
        hook.Add('GameSpaceRemoved', 'doubler', function(name)
          for i = 1, perRemoval do
            if made < 1500 then
              last = nil
              if MakeOne() then
                made = made + 1
                engine.RemoveSpace(last)
              end
            end
          end
        end)
      )");
    }

    // Destroys a space of its own and runs frames until none is queued.
    std::string Breed()
    {
      Run("made = 0");
      m_engine->CreateSpace("Seed")->Destroy();
      return Logged([this] {
        for (int frame = 0; frame < 30 && !m_engine->m_spacesToRemove.empty(); ++frame)
          Frame();
      });
    }

    static constexpr const char *s_breedLine = "all that a removal allows; no more were made";
  };

  class FrameEndBreeding : public FrameEndBreeder, public testing::WithParamInterface<BreedRoute>
  {
  protected:
    void SetUp() override
    {
      FrameEndBreeder::SetUp();
      StartBreeder(GetParam().make);
    }
  };

  INSTANTIATE_TEST_SUITE_P(Routes, FrameEndBreeding, testing::ValuesIn(s_breedRoutes),
                           [](const testing::TestParamInfo<BreedRoute> &info) { return std::string(info.param.name); });

  TEST_P(FrameEndBreeding, TheRemovalAtAFramesEndMakesNoMoreSpacesThanItAllows)
  {
    const std::uint64_t before = m_engine->m_spacesMade;
    const std::string log = Breed();
    const std::uint64_t made = m_engine->m_spacesMade - before - 1;
    // Each frame's removal doubles what the one before made, up to the bound.
    EXPECT_LE(made, 2u * Engine::s_spacesMadeWhileRemoving) << log.substr(0, 2000);
    EXPECT_GE(made, static_cast<std::uint64_t>(Engine::s_spacesMadeWhileRemoving)) << log.substr(0, 2000);
    EXPECT_TRUE(m_engine->m_spacesToRemove.empty());
    ASSERT_EQ(m_engine->GetSpaces().size(), 1u) << log.substr(0, 2000);
    EXPECT_EQ(m_engine->GetSpaces()[0]->GetName(), "Source");
    EXPECT_EQ(Count(log, s_breedLine), 1u) << log.substr(0, 2000);
    EXPECT_EQ(Count(log, "No space is made"), 0u) << log.substr(0, 2000);
    EXPECT_EQ(Count(log, "Lua error"), 0u) << log.substr(0, 2000);
    // What went without the scripts is gone from their tables.
    EXPECT_EQ(Eval("(function() local n = 0 for name in pairs(gamespace.spaces) do n = n + 1 end return n end)()"),
              "1");

    // The frame after, the game makes spaces again, by each route.
    Run("hook.Remove('GameSpaceRemoved', 'doubler')");
    Frame();
    EXPECT_EQ(Eval("engine.CreateSpace('After') ~= nil"), "true");
    EXPECT_EQ(Eval("MakeOne()"), "true");
    EXPECT_NE(m_engine->CreateSpace("AfterFromTheGame"), nullptr);
    EXPECT_EQ(m_engine->GetSpaces().size(), 4u);
  }

  // A script that breeds at every frame's end writes a few lines in full,
  // then one that counts the rest, at the next removal of every space. (A
  // faster breed than the one above reaches the bound in fewer spaces.)
  TEST_F(FrameEndBreeder, ABreedAtEveryFramesEndWritesAFewLines)
  {
    StartBreeder(s_breedRoutes[0].make, 16);
    std::string log;
    for (int i = 0; i < RepeatReport::s_defaultShown + 3; ++i)
      log += Breed();
    EXPECT_EQ(Count(log, s_breedLine), static_cast<std::size_t>(RepeatReport::s_defaultShown));
    log = Logged([this] {
      m_engine->Shutdown();
      m_shutDown = true;
    });
    EXPECT_EQ(Count(log, "Frame ends whose removal made all the spaces it allows: 3 more"), 1u) << log;
  }

  // The scripts' tables of spaces while every space is removed and removal
  // handlers make spaces until the rest go without scripts: a level pair
  // whose first level has a HUD, spaces paused and holding script components.
  class LevelChangeScriptsTables : public LevelChangeScripts
  {
  protected:
    void SetUp() override
    {
      LevelChangeScripts::SetUp();
      std::ofstream("content/data/archetypes/Marked.arche", std::ios::binary) << MarkedObject();
      std::ofstream("content/data/levels/Intro.level", std::ios::binary) << "IntroBack\r\nIntroHud\r\n";
      for (const char *space : {"IntroBack", "IntroHud"})
        std::ofstream(std::string("content/data/spaces/") + space + ".space", std::ios::binary)
            << space << "\r\n"
            << MarkedObject();
      WriteLevel("Asteroid", "Arena");
      Run(R"(
        heard = {}
        components.Register('Marker', {})
        hook.Add('GameSpaceRemoved', 'heard', function(name) heard[name] = true end)
      )");
      m_engine->ChangeLevel("Intro");
      Frame();
      for (GameSpace *space : m_engine->GetSpaces())
        space->SetPaused(true);
      Run(R"(
        hook.Add('GameSpaceRemoved', 'breeder', function(name)
          for i = 1, 1000 do
            local space = engine.CreateSpace('Bred')
            if space then
              space:CreateObject('Marked')
              space:SetPaused(true)
            end
          end
        end)
      )");
    }

    static std::string MarkedObject()
    {
      return "GameObject\r\n{\r\n  name std::string \"Marked\"\r\n  Transform\r\n  {\r\n  }\r\n"
             "  LuaComponent\r\n  {\r\n    name std::string \"Marker\"\r\n    loadCommand std::string \"\"\r\n"
             "  }\r\n}\r\n";
    }

    // The names a table of the scripts holds that no live space has, sorted,
    // after their count.
    std::string Stale(const std::string &table)
    {
      return Eval("(function(t) local out = {} for name in pairs(t) do if not engine.GetSpace(name) then "
                  "out[#out + 1] = name end end table.sort(out) return #out .. ' ' .. "
                  "table.concat(out, ',', 1, math.min(#out, 5)) end)(" +
                  table + ")");
    }

    void ExpectOnlyLiveSpacesInTheTables(const std::string &log)
    {
      EXPECT_EQ(Count(log, "removed without them"), 1u) << log.substr(0, 2000);
      for (const char *table : {"gamespace.spaces", "gamespace.paused", "components.live"})
        EXPECT_EQ(Stale(table), "0 ") << table;
      for (GameSpace *space : m_engine->GetSpaces())
        EXPECT_EQ(Eval("gamespace.spaces['" + space->GetName() + "'] ~= nil"), "true") << space->GetName();
      Run("hook.Remove('GameSpaceRemoved', 'breeder')");
    }
  };

  // At a level change the level left goes first, each of its spaces told to
  // the scripts; the spaces the handlers made go after, the last of them
  // without scripts, and none of them stays in the scripts' tables.
  TEST_F(LevelChangeScriptsTables, ALevelChangeLeavesOnlyLiveSpacesInTheScriptsTables)
  {
    ASSERT_EQ(Eval("gamespace.spaces.IntroHud ~= nil and gamespace.paused.IntroHud"), "true");
    ASSERT_EQ(Eval("components.live.IntroHud ~= nil"), "true");
    m_engine->ChangeLevel("Asteroid");
    std::string log = Logged([this] { Frame(); });
    ASSERT_EQ(m_engine->GetSpaces().size(), 1u);
    ASSERT_NE(m_engine->GetSpace("Arena"), nullptr);
    ExpectOnlyLiveSpacesInTheTables(log);
    for (const char *field : {"spaces", "paused"})
      EXPECT_EQ(Eval(std::string("gamespace.") + field + ".IntroHud"), "nil") << field;
    EXPECT_EQ(Eval("components.live.IntroHud"), "nil");
    EXPECT_EQ(Eval("heard.IntroBack and heard.IntroHud"), "true");
  }

  // When play in the editor stops, the play's spaces and those their
  // handlers made go; the editor's come back from their snapshots.
  TEST_F(LevelChangeScriptsTables, TheEditorComesBackWithOnlyLiveSpacesInTheScriptsTables)
  {
    Run("hook.Remove('GameSpaceRemoved', 'breeder')");
    Logged([this] {
      Engine::SetPIE(true);
      Frame();
      Frame();
    });
    ASSERT_TRUE(Engine::InPIE());
    Run(R"(
      hook.Add('GameSpaceRemoved', 'breeder', function(name)
        for i = 1, 130 do
          local space = engine.CreateSpace('Bred')
          if space then space:SetPaused(true) end
        end
      end)
    )");
    std::string log = Logged([this] {
      Engine::SetPIE(false);
      Frame();
      Frame();
    });
    EXPECT_FALSE(Engine::InPIE());
    ASSERT_EQ(m_engine->GetSpaces().size(), 2u) << log.substr(0, 2000);
    EXPECT_NE(m_engine->GetSpace("IntroHud"), nullptr);
    ExpectOnlyLiveSpacesInTheTables(log);
  }

  // What goes without scripts still has its components' Remove run: a body
  // leaves its physics world; the scripts hear nothing of it.
  TEST_F(LevelChangeScripts, ObjectsRemovedWithoutScriptsLeaveThePhysicsWorld)
  {
    WriteBodyArchetype();
    GameSpace *space = m_engine->CreateSpace("Bodies");
    ASSERT_NE(space->CreateObject("Body"), nullptr);
    ASSERT_NE(space->CreateObject("Body"), nullptr);
    ASSERT_NE(space->m_physicsSpace, nullptr);
    ASSERT_EQ(space->m_physicsSpace->GetBodyCount(), 2u);
    space->RemoveObjectsWithoutScripts();
    EXPECT_EQ(space->GetObjectPool().Count(), 0u);
    EXPECT_EQ(space->m_physicsSpace->GetBodyCount(), 0u);
    EXPECT_NE(m_engine->GetLuaState(), nullptr);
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
    // Names no file of the folder can take are refused the same way.
    const std::string refused[] = {"../../../elsewhere/evil", "../levels/Asteroid", "/Asteroid", "levels\\..\\x", "",
                                   ".", " ", "Aster\x1boid", std::string(5000, 'a')};
    for (const std::string &name : refused)
    {
      for (bool script : {false, true})
      {
        std::string log = ChangeLevelAndFrame(name, script);
        EXPECT_FALSE(m_engine->m_levelChange) << name;
        EXPECT_NE(m_engine->GetSpace("Kept"), nullptr) << name << (script ? " from a script" : "");
        EXPECT_EQ(m_engine->GetSpace("AsteroidSpace"), nullptr) << name;
        EXPECT_EQ(m_engine->GetSpace("EvilSpace"), nullptr) << name;
        EXPECT_EQ(m_engine->m_levelsEntered, 0) << name;
        // The refusal says which rule the name breaks, as every refusal of a name does.
        EXPECT_EQ(Count(log, "The level is not loaded: " + ContentNameRefusal(name)), 1u) << name << "\n" << log;
        EXPECT_EQ(Count(log, "can't be used as a file name"), 1u) << name << "\n" << log;
      }
    }
    m_engine->ChangeLevel("Asteroid");
    Frame();
    EXPECT_NE(m_engine->GetSpace("AsteroidSpace"), nullptr);
  }
}

namespace Framework
{
  // A level whose file cannot be read changes nothing, from the game's code
  // and from scripts alike: the spaces stay, one line says why, and the
  // level is never reported entered. The editor's Load Level of such a file
  // leaves the open spaces too.
  TEST_F(LevelChangeScripts, ALevelThatCannotBeReadChangesNothing)
  {
    WriteLevel("Asteroid", "AsteroidSpace");
    std::filesystem::create_directories("content/data/levels/Folder.level");
    m_engine->CreateSpace("Kept");
    // Each with what kept it from being read.
    const std::pair<std::string, std::string> missing[] = {
      {"NoSuchLevel", "there is no level file content/data/levels/NoSuchLevel.level"},
      {"Asteroid.level", "there is no level file content/data/levels/Asteroid.level.level"},
      {"Folder", "content/data/levels/Folder.level is a folder or another non-file, not a level file"},
      {std::string(CONTENT_NAME_LIMIT, 'a'), "there is no level file \"content/data/levels/aaaa"},
    };
    for (const auto &[name, why] : missing)
    {
      for (bool script : {false, true})
      {
        std::string log = ChangeLevelAndFrame(name, script);
        const std::string shown = name.substr(0, 20) + (script ? " from a script" : "");
        EXPECT_FALSE(m_engine->m_levelChange) << shown;
        ASSERT_EQ(m_engine->GetSpaces().size(), 1u) << shown;
        EXPECT_NE(m_engine->GetSpace("Kept"), nullptr) << shown;
        EXPECT_EQ(m_engine->m_levelsEntered, 0) << shown;
        EXPECT_EQ(Count(log, "The level is not loaded: " + why), 1u) << shown << "\n" << log;
        EXPECT_EQ(Count(log, "is not loaded"), 1u) << shown << "\n" << log.substr(0, 500);
        EXPECT_EQ(Count(log, "entered"), 0u) << shown << "\n" << log.substr(0, 500);
        EXPECT_EQ(Count(log, "Invalid level"), 0u) << shown << "\n" << log.substr(0, 500);
        EXPECT_LT(log.size(), 1000u) << shown;
      }
    }

    std::string log = Logged([this] { m_engine->m_factory.LoadLevelFile("content/data/levels/NoSuchLevel.level"); });
    EXPECT_EQ(m_engine->GetSpaces().size(), 1u);
    EXPECT_EQ(Count(log, "Invalid level"), 1u) << log;
    EXPECT_EQ(m_engine->m_levelsEntered, 0);

    m_engine->ChangeLevel("Asteroid");
    log = Logged([this] { Frame(); });
    EXPECT_NE(m_engine->GetSpace("AsteroidSpace"), nullptr);
    EXPECT_EQ(m_engine->GetSpace("Kept"), nullptr);
    EXPECT_EQ(Count(log, "Level Asteroid entered"), 1u) << log;
  }
}
