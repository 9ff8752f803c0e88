#pragma once

#include "engine/core/Engine.h"
#include "renderer/RenderContext.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <string>

namespace Framework::Testing
{
  // The engine with its window, its real Lua state (the interface script of
  // content/lua), the game-logic system and the graphics system, in their
  // program order.
  class GraphicsEngineTest : public testing::Test
  {
  public:
    void SetUp() override
    {
      g_WindowActive = true;
      m_engine = new Engine();
      m_engine->AddSystem(new GameLogic());
      m_graphics = new VantorGraphics(nullptr);
      m_engine->AddSystem(m_graphics);
      m_engine->MakeWindow(nullptr, 1, false);
      m_engine->Initialize();
      ASSERT_NE(m_graphics->GetRenderer(), nullptr);
      L = m_engine->GetLuaState();
      ASSERT_NE(L, nullptr);
    }

    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
    }

    void Run(const std::string &code)
    {
      ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
      lua_settop(L, 0);
    }

    Engine *m_engine = nullptr;
    VantorGraphics *m_graphics = nullptr;
    lua_State *L = nullptr;
  };
}
