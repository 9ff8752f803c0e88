// Closing a Lua state runs nothing of it: the scripts' finalizers (__gc)
// neither run nor hold the shutdown, whatever they do, at a quit as after a
// termination request.
#include "engine/core/ContentCopy.h"
#include "engine/core/Engine.h"
#include "modules/lua/interface/LuaInterface.h"
#include "modules/lua/interface/ScriptStop.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/physics/VantorPhysics.h"

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace Framework
{
  namespace
  {
    struct Finalizer
    {
      const char *name;
      // Leaves objects with finalizers behind, alive or not.
      const char *script;
    };

    void PrintTo(const Finalizer &c, std::ostream *out) { *out << c.name; }

    bool s_finalized = false;

    int Finalized(lua_State *)
    {
      s_finalized = true;
      return 0;
    }

    const Finalizer kFinalizers[] = {
        {"OfAKeptTable", "kept = setmetatable({}, { __gc = function() Finalized() end })"},
        {"OfGarbage", "for i = 1, 100 do setmetatable({}, { __gc = function() Finalized() end }) end"},
        {"ThroughACFunction", "kept = setmetatable({}, { __gc = pcall, __call = function() Finalized() end })"},
        {"ThatLoops", "kept = setmetatable({}, { __gc = function() Finalized() while true do end end })"},
        {"OfAFileTheScriptReplaced",
         "local meta = getmetatable(io.stdout) meta.__gc = function() Finalized() while true do end end\n"
         "kept = io.tmpfile()"},
    };

    // Leaves the script's objects in the state and ends, in a child process:
    // a close that never returns is ended by the alarm after minutes, one
    // that crashes fails only its test. What the script's own run finalized
    // does not count.
    void RunScript(lua_State *L, const char *script)
    {
      alarm(240);
      if (!L)
        std::exit(2);
      lua_register(L, "Finalized", &Finalized);
      if (luaL_dostring(L, script) != LUA_OK)
        std::exit(3);
      lua_settop(L, 0);
      s_finalized = false;
    }

    // Two routes to a close: the bare state the stop reaches, and the
    // engine's shutdown after its start-up with the shipped scripts.
    void CloseBareState(const char *script)
    {
      lua_State *L = LuaInterface::NewState();
      luaL_openlibs(L);
      LuaInterface::TrackCoroutines(L);
      RunScript(L, script);
      LuaInterface::CloseState(L);
      std::exit(s_finalized ? 1 : 0);
    }

    void ShutDownEngine(const char *script)
    {
      g_WindowActive = true;
      auto *engine = new Engine();
      engine->AddSystem(new VantorPhysics());
      engine->AddSystem(new GameLogic());
      engine->Initialize();
      RunScript(engine->GetLuaState(), script);
      engine->Shutdown();
      delete engine;
      std::exit(s_finalized ? 1 : 0);
    }

    class StateCloseTest : public testing::TestWithParam<Finalizer>
    {
    };

    TEST_P(StateCloseTest, NoFinalizerRunsAtTheClose)
    {
      EXPECT_EXIT(CloseBareState(GetParam().script), testing::ExitedWithCode(0), "");
    }

    TEST_P(StateCloseTest, NoFinalizerRunsAtTheEnginesShutdown)
    {
      EXPECT_EXIT(ShutDownEngine(GetParam().script), testing::ExitedWithCode(0), "");
    }

    INSTANTIATE_TEST_SUITE_P(Finalizers, StateCloseTest, testing::ValuesIn(kFinalizers),
                             [](const testing::TestParamInfo<Finalizer> &info) { return info.param.name; });

    // Lua 5.2's own close leaves a value on its stack for each finalizer
    // that fails, and past about a million of them writes beyond the stack.
    TEST(StateCloseMany, AMillionFailingFinalizersAreLeftAlone)
    {
      EXPECT_EXIT(CloseBareState("local meta = { __gc = function() error('no') end }\n"
                                 "kept = {} for i = 1, 1100000 do kept[i] = setmetatable({}, meta) end"),
                  testing::ExitedWithCode(0), "");
    }

    // The real program quits by itself (no signal at all) with a finalizer
    // that loops: its shutdown goes through, the systems' files after it.
    TEST(StateCloseProgram, AQuitIsNotHeldByAFinalizer)
    {
      Testing::ContentCopy content("quit-finalizer", {"lua"});
      content.Write("content/lua/zz_finalizer.lua", R"(
        kept = setmetatable({}, { __gc = function() while true do end end })
        local frames = 0
        function gui.Update()
          frames = frames + 1
          if frames == 20 then
            print("finalizer script: quitting")
            engine.Quit()
          end
        end
      )");
      // Waits minutes for the program to end by itself; only then is it
      // signalled, which a close that never returns outlasts.
      Testing::ProgramResult run = Testing::RunProgramIn(content.Root(), Testing::PROGRAM_EVENT_LIMIT,
                                                         Testing::PROGRAM_EXIT_LIMIT, "finalizer script: quitting");
      ASSERT_TRUE(run.exitedInTime) << "status " << run.status << "\n" << run.output;
      EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
      EXPECT_NE(run.output.find("Shut down"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("termination request"), std::string::npos) << run.output;
    }
  }
}
