#include "systems/graphics/GraphicsEngineFixture.h"
#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "renderer/RenderContext.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  // One record of everything that draws, compiled handlers and scripts alike,
  // each with the layer and camera it ran under.
  std::vector<std::string> s_log;

  std::string Where()
  {
    DirectVantor::RenderContext *renderer = GRAPHICS->GetRenderer();
    return std::to_string(renderer->GetCurrentLayer()) + (renderer->IsWorld() ? " world" : " screen");
  }

  void OnSpaceDraw() { s_log.push_back("space Draw " + Where()); }
  void OnSpacePostDraw() { s_log.push_back("space PostDraw " + Where()); }

  // For the scripts: Record(text) adds a line; DrawState() tells where a handler runs.
  int Record(lua_State *L)
  {
    s_log.push_back(luaL_checkstring(L, 1));
    return 0;
  }

  int DrawState(lua_State *L)
  {
    lua_pushstring(L, Where().c_str());
    return 1;
  }

  // The engine with its real Lua state (the interface script of content/lua),
  // the game-logic system and the graphics system, in their program order.
  class GraphicsLua : public Testing::GraphicsEngineTest
  {
  protected:
    void SetUp() override
    {
      s_log.clear();
      GraphicsEngineTest::SetUp();
      if (HasFatalFailure())
        return;
      lua_register(L, "Record", Record);
      lua_register(L, "DrawState", DrawState);
    }
  };
}

// "Draw" once in the world pass on layer 1; "PostDraw" twice: on layer 2 of
// the world pass and, from the game logic's answer to message 4, on layer 1
// of the interface pass. The scripts come after every space, and no handler
// receives anything but the event itself.
TEST_F(GraphicsLua, DrawHooksReachTheScriptsInBothPasses)
{
  Run(R"(
    hook.Add("Draw", "test", function(...) Record("lua Draw args=" .. select("#", ...) .. " " .. DrawState()) end)
    hook.Add("PostDraw", "test", function(...)
      Record("lua PostDraw args=" .. select("#", ...) .. " " .. DrawState())
    end)
  )");
  GameSpace *space = m_engine->CreateSpace("drawn");
  GameObject *owner = space->CreateEmptyObject();
  space->GetHooks().Connect("Draw", owner->m_self, BindFunction<&OnSpaceDraw>());
  space->GetHooks().Connect("PostDraw", owner->m_self, BindFunction<&OnSpacePostDraw>());

  m_engine->Update();
  EXPECT_EQ(s_log, (std::vector<std::string>{
                     "space Draw 1 world",
                     "space PostDraw 2 world",
                     "lua Draw args=0 1 world",
                     "lua PostDraw args=0 2 world",
                     "lua PostDraw args=0 1 screen",
                   }));

  // The same again in the next frame: nothing accumulates.
  s_log.clear();
  m_engine->Update();
  EXPECT_EQ(s_log.size(), 5u);
}

// Every window size change reaches "WindowResize" with the picture the
// letterbox leaves, in whole pixels, not the window's own size.
TEST_F(GraphicsLua, WindowResizeGivesTheLetterboxedPicture)
{
  Run(R"(
    hook.Add("WindowResize", "test", function(w, h, extra)
      local whole = (w == math.floor(w) and h == math.floor(h)) and "whole" or "fraction"
      Record(string.format("resize %d %d %s %s", w, h, whole, tostring(extra)))
    end)
  )");
  struct Case
  {
    float width, height;
    const char *expected;
  };
  const Case cases[] = {
    {1600.0f, 1200.0f, "resize 1600 900 whole nil"},  // taller than 16:9: bars above and below
    {2000.0f, 900.0f, "resize 1600 900 whole nil"},   // wider: bars left and right
    {1280.5f, 720.75f, "resize 1280 720 whole nil"},  // the window size is truncated first
    {0.0f, 0.0f, "resize 1280 720 whole nil"},        // minimized: the picture stays as it was
  };
  for (const Case &c : cases)
  {
    s_log.clear();
    ResizeMessage resize(c.width, c.height);
    m_engine->SystemMessage(&resize);
    ASSERT_EQ(s_log.size(), 1u) << c.width << "x" << c.height;
    EXPECT_EQ(s_log[0], c.expected) << c.width << "x" << c.height;
  }
}

// A script that fails while drawing is logged and the frame goes on: the
// later calls of the same frame still arrive.
TEST_F(GraphicsLua, AFailingDrawCallDoesNotStopTheFrame)
{
  Run(R"(
    local original = hook.Call
    hook.Call = function(event, ...)
      if event == "Draw" then error("boom") end
      if event == "PostDraw" then Record("PostDraw " .. DrawState()) end
      return original(event, ...)
    end
  )");
  testing::internal::CaptureStdout();
  m_engine->Update();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Lua error"), std::string::npos) << out;
  EXPECT_NE(out.find("boom"), std::string::npos) << out;
  EXPECT_EQ(s_log, (std::vector<std::string>{"PostDraw 2 world", "PostDraw 1 screen"}));
}
