// Object names that can be no archetype file's, asked for again and again:
// each route writes a few lines in full and counts the rest, so a script
// asking in a loop or every frame cannot bury the log.
#include "engine/core/ContentEngineFixture.h"

#include "engine/debug/RepeatReport.h"
#include "engine/factory/Factory.h"

#include <fstream>
#include <string>

namespace Framework
{
  namespace
  {
    constexpr int s_asked = 2000;
    constexpr int s_frames = 300;

    struct NameRoute
    {
      const char *name;
      // Asks for s_asked objects named "enemies/Grunt<i>" in the space "World".
      const char *script;
      // The same through a space file, read `files` times, instead of a script.
      int files;
    };

    const NameRoute s_nameRoutes[] = {
        {"ScriptCreateObject",
         "local s = engine.GetSpace('World') for i = 1, 2000 do s:CreateObject('enemies/Grunt' .. i) end", 0},
        {"FactoryCreateObjectFromType",
         "local s = engine.GetSpace('World') for i = 1, 2000 do factory.CreateObjectFromType(s, 'enemies/Grunt' .. i) "
         "end",
         0},
        // One frame's worth of asking, every frame.
        {"ScriptEveryFrame", "", 0},
        {"SpaceFiles", "", 2},
    };
  }

  class ObjectNameRefusals : public ContentEngineTest, public testing::WithParamInterface<NameRoute>
  {
  protected:
    // Runs a chunk inside Logged, which holds the output already.
    void RunQuietly(const std::string &code)
    {
      EXPECT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
      lua_settop(L, 0);
    }
  };

  INSTANTIATE_TEST_SUITE_P(Routes, ObjectNameRefusals, testing::ValuesIn(s_nameRoutes),
                           [](const testing::TestParamInfo<NameRoute> &info) { return std::string(info.param.name); });

  TEST_P(ObjectNameRefusals, AreLoggedAFewTimesThenCounted)
  {
    const NameRoute &route = GetParam();
    GameSpace *world = m_engine->CreateSpace("World");
    ASSERT_NE(world, nullptr);
    std::string log = Logged([&] {
      if (route.files > 0)
      {
        std::string text = "Flood\r\n";
        for (int i = 0; i < s_asked / route.files; ++i)
          text += "ach_enemies/Grunt" + std::to_string(i) + "\r\n";
        std::ofstream("content/data/spaces/Flood.space", std::ios::binary) << text;
        for (int i = 0; i < route.files; ++i)
          EXPECT_NE(m_engine->m_factory.LoadSpaceAs("Flood", "Flood" + std::to_string(i)), nullptr);
      }
      else if (route.script[0] == '\0')
      {
        RunQuietly(R"(
          asked = 0
          hook.Add('LogicUpdate', 'asker', function()
            local s = engine.GetSpace('World')
            asked = asked + 1
            s:CreateObject('enemies/Grunt' .. asked)
          end)
        )");
        for (int frame = 0; frame < s_frames; ++frame)
          Frame();
        EXPECT_EQ(Eval("asked"), std::to_string(s_frames));
      }
      else
        RunQuietly(route.script);
    });
    EXPECT_EQ(world->ObjectCount(), 0);
    EXPECT_LE(Count(log, "enemies/Grunt"), static_cast<std::size_t>(4 * RepeatReport::s_defaultShown))
        << log.substr(0, 3000);
    EXPECT_GE(Count(log, "enemies/Grunt"), 1u) << log.substr(0, 3000);
    EXPECT_LT(Count(log, "\n"), 40u) << log.substr(0, 3000);

    // The rest are counted: at the end of each file read, or, asked by a
    // script, when the engine next removes every space.
    std::string end = Logged([this] {
      m_engine->Shutdown();
      m_shutDown = true;
    });
    const std::string counted = "archetype names that can be no file's: ";
    EXPECT_GE(Count(log + end, counted), 1u) << (log + end).substr(0, 3000);
    EXPECT_LT(Count(end, "\n"), 10u) << end.substr(0, 3000);
  }
}
