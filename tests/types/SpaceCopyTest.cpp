// A copy of a space goes through the program's scratch file: it leaves no
// backup of that file, and a copy the bound on spaces refuses writes nothing.
#include "engine/core/ContentEngineFixture.h"

#include "engine/factory/Factory.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace Framework
{
  namespace
  {
    const char *const s_scratch = "content/data/spaces/temp_space.space";

    // The files under backup/ whose name holds `what`.
    std::size_t BackupsOf(const std::string &what)
    {
      std::size_t count = 0;
      std::error_code error;
      if (!std::filesystem::exists("backup", error))
        return 0;
      for (const auto &entry : std::filesystem::recursive_directory_iterator("backup", error))
        if (entry.is_regular_file() && entry.path().filename().string().find(what) != std::string::npos)
          ++count;
      return count;
    }

    // Removes the scratch file; a script calls it to see whether a later
    // copy writes the file again.
    int ForgetScratch(lua_State *)
    {
      std::error_code error;
      std::filesystem::remove(s_scratch, error);
      return 0;
    }

    // What the script counted, kept past the Lua state's end (at a quit).
    std::string s_counted;
    int ReportCounts(lua_State *L)
    {
      s_counted = std::to_string(luaL_checkinteger(L, 1)) + " " + std::to_string(luaL_checkinteger(L, 2));
      return 0;
    }
  }

  class SpaceCopies : public ContentEngineTest
  {
  protected:
    void SetUp() override
    {
      ContentEngineTest::SetUp();
      // A new second for every backup: each would be a file of its own.
      m_engine->m_factory.m_clock = [this] {
        std::tm time{};
        time.tm_sec = m_seconds % 60;
        time.tm_min = m_seconds / 60 % 60;
        time.tm_hour = m_seconds / 3600;
        ++m_seconds;
        return time;
      };
      std::ofstream("content/data/archetypes/Body.arche", std::ios::binary)
          << "GameObject\r\n{\r\n  name std::string \"Body\"\r\n  Transform\r\n  {\r\n  }\r\n}\r\n";
      lua_register(L, "ForgetScratch", &ForgetScratch);
      lua_register(L, "ReportCounts", &ReportCounts);
      s_counted.clear();
    }

    int m_seconds = 0;
  };

  // Copies by the game's code and by a script, each one after the other:
  // every copy is made, none leaves a backup of the scratch file, and a
  // space's own save still backs up what it replaces.
  TEST_F(SpaceCopies, LeaveNoBackupOfTheScratchFile)
  {
    GameSpace *source = m_engine->CreateSpace("Source");
    ASSERT_NE(source->CreateObject("Body"), nullptr);
    for (int i = 0; i < 4; ++i)
      EXPECT_NE(source->MakeCopy(""), nullptr) << i;
    Run("for i = 1, 4 do assert(engine.GetSpace('Source'):MakeCopy('')) end");
    EXPECT_EQ(m_engine->GetSpaces().size(), 9u);
    EXPECT_TRUE(std::filesystem::exists(s_scratch));
    EXPECT_EQ(BackupsOf("temp_space"), 0u);

    ASSERT_TRUE(m_engine->m_factory.SaveSpace(source, "Source"));
    ASSERT_TRUE(m_engine->m_factory.SaveSpace(source, "Source"));
    EXPECT_EQ(BackupsOf("Source.space"), 1u);
  }

  // While spaces are removed and the scripts have made all the spaces the
  // removal allows, a copy is refused before its save: the scratch file,
  // removed once the copies start being refused, is not written again. At a
  // quit, at a level change and at a frame's end.
  struct RemovalRoute
  {
    const char *name;
    void (*remove)(Engine &engine);
  };

  const RemovalRoute s_removalRoutes[] = {
      {"AtQuit", [](Engine &engine) { engine.Shutdown(); }},
      {"AtALevelChange",
       [](Engine &engine) {
         engine.ChangeLevel("Next");
         engine.Update();
       }},
      {"AtAFramesEnd",
       [](Engine &engine) {
         engine.GetSpace("Seed")->Destroy();
         engine.Update();
       }},
  };

  class RefusedCopies : public SpaceCopies, public testing::WithParamInterface<RemovalRoute>
  {
  };

  INSTANTIATE_TEST_SUITE_P(Routes, RefusedCopies, testing::ValuesIn(s_removalRoutes),
                           [](const testing::TestParamInfo<RemovalRoute> &info) { return std::string(info.param.name); });

  TEST_P(RefusedCopies, WriteNothing)
  {
    std::ofstream("content/data/levels/Next.level", std::ios::binary) << "NextSpace\r\n";
    std::ofstream("content/data/spaces/NextSpace.space", std::ios::binary) << "NextSpace\r\n";
    m_engine->CreateSpace("Seed");
    Run(R"(
      copied, refused = 0, 0
      hook.Add('GameSpaceRemoved', 'copier', function(name)
        if name ~= 'Seed' then return end
        local space = engine.CreateSpace('Copied')
        space:CreateObject('Body')
        while space:MakeCopy('') do copied = copied + 1 end
        ForgetScratch()
        for i = 1, 200 do
          if not space:MakeCopy('') then refused = refused + 1 end
        end
        ReportCounts(copied, refused)
      end)
    )");
    std::string log = Logged([this] { GetParam().remove(*m_engine); });
    if (std::string(GetParam().name) == "AtQuit")
      m_shutDown = true;
    EXPECT_EQ(s_counted, std::to_string(Engine::s_spacesMadeWhileRemoving - 1) + " 200") << log.substr(0, 2000);
    EXPECT_FALSE(std::filesystem::exists(s_scratch)) << "a refused copy wrote the scratch file";
    EXPECT_EQ(BackupsOf("temp_space"), 0u);
    EXPECT_EQ(Count(log, "Lua error"), 0u) << log.substr(0, 2000);
  }
}
