// A script can ask for a report in a loop as easily as once: refused and
// missing texture names, its own error reports, bound calls made wrongly.
// Each route goes through the one count of repeated lines, so 20,000 of any
// of them write a few lines and a count; a different error is still written
// at once; and a name of no texture grows no table.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "engine/debug/RepeatReport.h"
#include "modules/lua/interface/LuaInterface.h"
#include "renderer/Texture.h"
#include "systems/graphics/GraphicsEngineFixture.h"
#include "support/ScratchContent.h"
#include "support/TextCount.h"

namespace Framework::Testing
{
  namespace
  {
    struct Flood
    {
      const char *name;
      // Runs 20,000 of the route.
      const char *script;
      // A part of the line each of them writes.
      const char *line;
      // An archetype the script makes its objects of, written as Made.arche
      // in a content folder of the test's own for the run.
      const char *archetype = nullptr;
    };

    void PrintTo(const Flood &c, std::ostream *out) { *out << c.name; }

    const Flood s_floods[] = {
      {"RefusedTextureNames", "for i = 1, 20000 do surface.GetTextureID('../outside/x' .. i) end",
       "\"../outside/x"},
      {"MissingTextureNames", "for i = 1, 20000 do surface.GetTextureID('missing_' .. i .. '.png') end",
       "cannot be loaded;"},
      {"LogError", "for i = 1, 20000 do engine.LogError('report ' .. i) end", "Lua error: report"},
      {"EngineError", "for i = 1, 20000 do engine.Error('report ' .. i) end", "LuaError: report"},
      {"ArgumentCount", "for i = 1, 20000 do engine.DateTime(i) end", "Argument count wrong!"},
      // Two lines a call: the count, and the number left out.
      {"ArgumentLeftOut", "for i = 1, 20000 do surface.SetRotation() end", "Type mismatch!"},
      // Two lines a call: the count, and the hint for the self left out.
      {"MethodCalledWithADot", "local s = engine.CreateSpace('Dotted') for i = 1, 20000 do s.SetPaused(true) end",
       "Couldn't find self"},
      // Two lines a call: the component refused where a game object is the
      // self, and the self it leaves invalid.
      {"ComponentForAnObject",
       "local c = engine.CreateSpace('Mismatched'):CreateObject('Made'):GetComponent(ComponentDB.PointLight) "
       "assert(getmetatable(c) == _R.PointLight) "
       "for i = 1, 20000 do _R.GameObject.HasComponent(c, ComponentDB.PointLight) end",
       "where GameObject was expected",
       "GameObject\r\n{\r\n  name std::string \"Made\"\r\n  PointLight\r\n  {\r\n  }\r\n}\r\n"},
      // The other way round: a game object refused where a component is
      // the self, read by the reader of every other engine userdata.
      {"ObjectForAComponent",
       "local o = engine.CreateSpace('Mismatched'):CreateObject('Made') "
       "assert(getmetatable(o) == _R.GameObject) "
       "for i = 1, 20000 do _R.Transform.GetRotation(o) end",
       "where Transform was expected",
       "GameObject\r\n{\r\n  name std::string \"Made\"\r\n  Transform\r\n  {\r\n  }\r\n}\r\n"},
      {"UnknownFonts", "for i = 1, 20000 do surface.GetFontID('font' .. i) end", "is not loaded; Arial is used"},
    };

    class ScriptFlood : public GraphicsEngineTest, public testing::WithParamInterface<Flood>
    {
    protected:
      std::size_t RendererTextures() const
      {
        std::size_t count = 0;
        while (m_graphics->GetRenderer()->GetTexture(DirectVantor::Handle(DirectVantor::OT_TEXTURE, count)))
          ++count;
        return count;
      }
    };

    INSTANTIATE_TEST_SUITE_P(Routes, ScriptFlood, testing::ValuesIn(s_floods),
                             [](const testing::TestParamInfo<Flood> &info) { return info.param.name; });

    TEST_P(ScriptFlood, WritesAFewLinesAndACount)
    {
      const Flood &flood = GetParam();
      ASSERT_EQ(luaL_dostring(L, "function ADifferentError() error('a different error') end"), LUA_OK);
      std::optional<ScratchContent> content;
      if (flood.archetype)
      {
        content.emplace("flood");
        std::ofstream("content/data/archetypes/Made.arche", std::ios::binary) << flood.archetype;
      }
      const std::size_t names = m_graphics->m_textures.size();
      const std::size_t records = RendererTextures();
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      Run(flood.script);
      LuaInterface::CallFunction(L, "ADifferentError");
      const std::string out = testing::internal::GetCapturedStdout();
      const std::string log = out + testing::internal::GetCapturedStderr();

      EXPECT_GE(TestSupport::CountOf(log, flood.line), 1u) << log.substr(0, 4000);
      EXPECT_LE(TestSupport::CountOf(log, flood.line), 2u * RepeatReport::s_defaultShown + 16u) << log.substr(0, 4000);
      EXPECT_LT(TestSupport::CountOf(log, "\n"), 60u) << log.substr(0, 4000);
      EXPECT_EQ(TestSupport::CountOf(out, "a different error\n"), 1u) << out.substr(0, 4000);
      // A name that names no texture answers the fallback's and keeps nothing.
      EXPECT_EQ(m_graphics->m_textures.size(), names);
      EXPECT_EQ(RendererTextures(), records);

      // The rest are counted, at the end.
      testing::internal::CaptureStdout();
      m_engine->m_repeatedLines.SummarizeAll();
      const std::string end = testing::internal::GetCapturedStdout();
      EXPECT_NE(end.find("more of these were not logged\n"), std::string::npos) << end;
      EXPECT_LT(TestSupport::CountOf(end, "\n"), 20u) << end;
    }

    // Every name that names no texture draws the fallback, by the fallback's
    // own id.
    class FallbackTextureIds : public GraphicsEngineTest
    {
    };

    TEST_F(FallbackTextureIds, AreWhatNamesOfNoTextureAnswer)
    {
      const unsigned fallback = m_graphics->GetTextureID("Default.png");
      ASSERT_EQ(m_graphics->GetTextureSize(m_graphics->m_textures.at("Default.png")).x, 64.0f);
      testing::internal::CaptureStdout();
      const unsigned missing = m_graphics->GetTextureID("no_such_texture.png");
      const unsigned refused = m_graphics->GetTextureID("../outside/x.png");
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(missing, fallback);
      EXPECT_EQ(refused, fallback);
      EXPECT_EQ(m_graphics->m_textures.count("no_such_texture.png"), 0u);
    }
  }
}
