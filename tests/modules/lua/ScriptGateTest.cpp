// Every call from the engine into its scripts passes one gate, which holds
// them while spaces or objects are removed without scripts and for good once
// the program is asked to end. Each route below reaches the scripts through
// a different part of the engine.
#include "modules/lua/LuaEngineFixture.h"
#include "components/lua/LuaComponent.h"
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
      // With a finalizer due at the engine's next allocation in the state.
      bool finalizerDue = false;
    };

    void PrintTo(const Route &c, std::ostream *out) { *out << c.name; }

    // An object with a script component, made as a level's objects are: the
    // engine looks the script up and tells it of the component.
    void MakeScripted(GameSpace &space, const char *script)
    {
      GameObject *object = space.CreateEmptyObject();
      Handle self = object->m_self;
      auto *lua = static_cast<LuaComponent *>(space.CreateComponent(EComponent::LuaComponent));
      lua->m_name = script;
      space.GetObject(self)->AddComponent(lua);
      space.GetObject(self)->Initialize();
    }

    // A finalizer due at the engine's next allocation in the state is a
    // script as any other: it counts as heard. Every step of the collector
    // is a whole cycle until it has run, the debt is paid for the next step,
    // and its object is left only in a slot above the stack's top, which the
    // engine's next push overwrites.
    void LeaveAFinalizerDue(lua_State *L)
    {
      lua_settop(L, 0);
      ASSERT_EQ(luaL_dostring(L, R"(
        collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e6) collectgarbage()
        return { __gc = function()
          heard = heard + 1
          collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)
        end }
      )"),
                LUA_OK);
      lua_settop(L, 1);
      lua_newuserdata(L, 1 << 16);
      lua_pop(L, 1);
      lua_newtable(L);
      lua_insert(L, 1);
      lua_setmetatable(L, 1);
      lua_settop(L, 0);
    }

    const Route kRoutes[] = {
        // The editor's rename tells the scripts of the old and the new name.
        {"RenameSpace", [](Engine &engine, GameSpace &space) { engine.RenameSpace(&space, space.m_name + "x"); }},
        {"CreateSpace", [](Engine &engine, GameSpace &) { engine.CreateSpace("GateMade"); }},
        {"PauseSpace", [](Engine &, GameSpace &space) { space.SetPaused(true); }},
        // The engine's look for the script, and a finalizer due meanwhile.
        {"ScriptComponentWithAFinalizerDue", [](Engine &, GameSpace &space) { MakeScripted(space, "Gated"); }, true},
        {"MissingScriptWithAFinalizerDue",
         [](Engine &, GameSpace &space) {
           MakeScripted(space, "Missing");
           // The script hears of nothing else, so a finalizer run after the
           // look is heard by a call of the engine's own.
           space.SetPaused(true);
         },
         true},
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
        Run("components.Register('Gated', {})");
        if (GetParam().finalizerDue)
          LeaveAFinalizerDue(L);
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
