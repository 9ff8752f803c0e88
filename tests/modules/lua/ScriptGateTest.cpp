// Every call from the engine into its scripts passes one gate, which holds
// them while spaces or objects are removed without scripts and for good once
// the program is asked to end. Each route below reaches the scripts through
// a different part of the engine.
#include "modules/lua/LuaEngineFixture.h"
#include "modules/lua/interface/ScriptGate.h"
#include "platform/signal/Termination.h"

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <csignal>
#include <cstdlib>

namespace Framework
{
  namespace
  {
    struct Route
    {
      const char *name;
      void (*take)(Engine &engine, GameSpace &space);
    };

    void PrintTo(const Route &c, std::ostream *out) { *out << c.name; }

    const Route kRoutes[] = {
        // The editor's rename tells the scripts of the old and the new name.
        {"RenameSpace", [](Engine &engine, GameSpace &space) { engine.RenameSpace(&space, space.m_name + "x"); }},
        {"CreateSpace", [](Engine &engine, GameSpace &) { engine.CreateSpace("GateMade"); }},
        {"PauseSpace", [](Engine &, GameSpace &space) { space.SetPaused(true); }},
    };

    // Counts the scripts' hearing of spaces; read without running a script.
    const char *const kCounter = R"(
      heard = 0
      for _, name in ipairs({ "AddGameSpace", "RemoveGameSpace", "PauseGameSpace" }) do
        local original = gamespace[name]
        gamespace[name] = function(...) heard = heard + 1 return original(...) end
      end
    )";

    class ScriptGateTest : public LuaEngineTest, public testing::WithParamInterface<Route>
    {
    protected:
      void SetUp() override
      {
        LuaEngineTest::SetUp();
        m_space = m_engine->CreateSpace("GateSpace");
        Run(kCounter);
      }

      lua_Integer Heard()
      {
        lua_getglobal(L, "heard");
        lua_Integer heard = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return heard;
      }

      GameSpace *m_space = nullptr;
    };

    TEST_P(ScriptGateTest, TheRouteReachesTheScripts)
    {
      GetParam().take(*m_engine, *m_space);
      EXPECT_GT(Heard(), 0);
    }

    TEST_P(ScriptGateTest, NoScriptRunsWhileTheEngineHoldsThem)
    {
      {
        Engine::ScriptsOff off(m_engine);
        GetParam().take(*m_engine, *m_space);
      }
      EXPECT_EQ(Heard(), 0);
      // The gate opens again after the hold.
      GetParam().take(*m_engine, *m_space);
      EXPECT_GT(Heard(), 0);
    }

    TEST_P(ScriptGateTest, NoScriptRunsOnceTheEndIsRequested)
    {
      // The request cannot be taken back: in a child process.
      EXPECT_EXIT(
          {
            Platform::CatchTermination();
            std::raise(SIGTERM);
            GetParam().take(*m_engine, *m_space);
            std::exit(Heard() == 0 && !LuaInterface::ScriptsMayRun() ? 0 : 1);
          },
          testing::ExitedWithCode(0), "");
    }

    INSTANTIATE_TEST_SUITE_P(Routes, ScriptGateTest, testing::ValuesIn(kRoutes),
                             [](const testing::TestParamInfo<Route> &info) { return info.param.name; });
  }
}
