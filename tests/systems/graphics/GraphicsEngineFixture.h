#pragma once

#include "engine/core/Engine.h"
#include "renderer/RenderContext.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <filesystem>
#include <string>
#include <unistd.h>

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

  // The same engine, started in the source root with the built content, then
  // working in a content/ tree of the test's own holding only the fallback
  // picture, so what a test plants never reaches the repository's content.
  class GraphicsScratchContentTest : public GraphicsEngineTest
  {
  public:
    void SetUp() override
    {
      GraphicsEngineTest::SetUp();
      if (HasFatalFailure())
        return;
      namespace fs = std::filesystem;
      m_previous = fs::current_path();
      const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
      m_root = fs::temp_directory_path() / ("quorvik_" + std::string(test->test_suite_name()) + "_" +
                                            std::to_string(::getpid()) + "_" + test->name());
      fs::remove_all(m_root);
      fs::create_directories(m_root / "content");
      fs::copy_file(m_previous / "content/Default.png", m_root / "content/Default.png");
      fs::current_path(m_root);
    }

    void TearDown() override
    {
      if (!m_previous.empty())
        std::filesystem::current_path(m_previous);
      GraphicsEngineTest::TearDown();
      if (!m_root.empty())
        std::filesystem::remove_all(m_root);
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_root;
  };
}
