// A termination request (SIGTERM, SIGINT) ends the program whatever its
// scripts are doing: the request sets the stop hook on every state and
// running coroutine, and from then on no script runs, the shutdown's
// included. Only a single C call that never returns outlasts it, until the
// grace.
#include "engine/core/ContentCopy.h"
#include "engine/core/TestRun.h"
#include "modules/lua/interface/LuaInterface.h"
#include "modules/lua/interface/ScriptGate.h"
#include "modules/lua/interface/ScriptStop.h"
#include "platform/signal/Termination.h"

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/time.h>
#include <unistd.h>

namespace Framework
{
  namespace
  {
    struct StuckScript
    {
      const char *name;
      const char *loop;
      // Run before the loop, and before the request.
      const char *setup = "";
    };

    void PrintTo(const StuckScript &c, std::ostream *out) { *out << c.name; }

    // Each loop never ends by itself; a pcall or an xpcall catches the
    // error that ends its inner loop, and an xpcall's handler loops itself.
    const StuckScript kLoops[] = {
        {"PlainLoop", "while true do end"},
        {"LoopAroundAProtectedLoop", "while true do pcall(function() while true do end end) end"},
        {"XpcallHandlerLoops", "xpcall(function() while true do end end, function() while true do end end)"},
        {"CoroutinesMadeInALoop",
         "coroutine.wrap(function()\n"
         "  while true do coroutine.resume(coroutine.create(function() while true do end end)) end\n"
         "end)()"},
    };

    // Each iteration spends its time in one slow C call: few instructions,
    // so an instruction count alone would look only after minutes.
    const StuckScript kSlowCallLoops[] = {
        {"RepeatsAString", "for i = 1, 1e6 do local x = string.rep('ab', 2^24) end"},
        {"ConcatenatesATable", "while true do local s = table.concat(parts) end",
         "parts = {} for i = 1, 2e6 do parts[i] = 'x' end"},
        {"MatchesBackTracking", "while true do local m = subject:match('.-.-b') end", "subject = string.rep('a', 300)"},
        {"LoadsBigSource", "while true do local chunk = load(source) end", "source = string.rep('x = 1\\n', 400000)"},
        {"SlowCallsInACoroutine",
         "coroutine.wrap(function() while true do local x = string.rep('ab', 2^24) end end)()"},
    };

    int RequestEnd(lua_State *)
    {
      std::raise(SIGTERM);
      return 0;
    }

    // The request comes from another thread once the script is in its loop,
    // as a signal from outside comes, most likely inside a slow call.
    std::atomic<bool> s_looping{false};

    int Looping(lua_State *)
    {
      s_looping = true;
      return 0;
    }

    // A bare state the stop reaches, as the engine makes it.
    lua_State *NewState()
    {
      Platform::CatchTermination();
      lua_State *L = LuaInterface::NewState();
      luaL_openlibs(L);
      LuaInterface::TrackCoroutines(L);
      lua_register(L, "RequestEnd", &RequestEnd);
      lua_register(L, "Looping", &Looping);
      luaL_dostring(L, "function Later() ranLater = true end");
      return L;
    }

    // In a child process (the request cannot be taken back): the chunk asks
    // for the end and then loops. The child exits 0 when the chunk ended with
    // an error. A stop that never comes is ended after minutes by the alarm.
    void RunStopped(const std::string &chunk)
    {
      alarm(240);
      lua_State *L = NewState();
      int status = luaL_loadstring(L, chunk.c_str());
      if (status == LUA_OK)
        status = lua_pcall(L, 0, 0, 0);
      LuaInterface::FreeState(L);
      std::exit(status != LUA_OK && LuaInterface::ScriptsStopping() ? 0 : 1);
    }

    // The same with the request sent from another thread while the loop runs.
    void RunStoppedFromOutside(const StuckScript &c)
    {
      std::thread([] {
        while (!s_looping)
          std::this_thread::yield();
        kill(getpid(), SIGTERM);
      }).detach();
      RunStopped(std::string(c.setup) + "\nLooping()\n" + c.loop);
    }

    // The end asked for while no script runs: the engine's next call into
    // Lua runs nothing (the shutdown's calls are such calls).
    void CallAfterTheRequest()
    {
      lua_State *L = NewState();
      std::raise(SIGTERM);
      LuaInterface::CallFunction(L, "Later");
      lua_getglobal(L, "ranLater");
      bool ranLater = lua_toboolean(L, -1);
      LuaInterface::FreeState(L);
      std::exit(ranLater ? 1 : 0);
    }

    TEST(ScriptStopEntry, NoScriptRunsOnceTheEndIsRequested)
    {
      EXPECT_EXIT(CallAfterTheRequest(), testing::ExitedWithCode(0), "");
    }

    // Whatever keeps the first request from ending the program, a second one
    // ends it at once, by the signal itself.
    void RequestTwice()
    {
      Platform::CatchTermination();
      std::raise(SIGTERM);
      if (!Platform::TerminationRequested())
        std::exit(1);
      std::raise(SIGTERM);
      std::exit(2);
    }

    TEST(ScriptStopEntry, ASecondRequestEndsTheProgramAtOnce)
    {
      EXPECT_EXIT(RequestTwice(), testing::KilledBySignal(SIGTERM), "");
    }

    // The grace is what the request's alarm is armed with: the command line
    // read by the program's own reader, the request made, what is left of
    // the alarm is read back. It can only have run down since, never be
    // more than the grace given; the grace of a run that gave none is the
    // program's own.
    struct GraceCase
    {
      std::vector<const char *> options;
      unsigned grace;
    };

    void ArmTheGrace(const GraceCase &c)
    {
      Platform::CatchTermination();
      std::vector<char *> argv{const_cast<char *>("quorvik")};
      for (const char *option : c.options)
        argv.push_back(const_cast<char *>(option));
      for (int i = 1; i < static_cast<int>(argv.size()); ++i)
        ReadTestOption(static_cast<int>(argv.size()), argv.data(), i);
      std::raise(SIGTERM);
      itimerval left{};
      getitimer(ITIMER_REAL, &left);
      alarm(0);
      const double seconds = static_cast<double>(left.it_value.tv_sec) + left.it_value.tv_usec / 1e6;
      std::exit(seconds <= c.grace && seconds > c.grace / 2.0 ? 0 : 1);
    }

    TEST(ScriptStopEntry, TheRequestArmsTheGraceGiven)
    {
      const GraceCase cases[] = {
          {{}, Platform::kTerminationGraceSeconds},
          {{"-grace", "20"}, 20},
          {{"-level", "Lobby", "-grace", "600"}, 600},
      };
      for (const GraceCase &c : cases)
        EXPECT_EXIT(ArmTheGrace(c), testing::ExitedWithCode(0), "") << c.grace << " s";
    }

    class ScriptStopTest : public testing::TestWithParam<StuckScript>
    {
    };

    TEST_P(ScriptStopTest, TheHookEndsTheScript)
    {
      const StuckScript &c = GetParam();
      EXPECT_EXIT(RunStopped(std::string("RequestEnd()\n") + c.loop), testing::ExitedWithCode(0), "");
    }

    // The coroutine that loops was made before the request, by a coroutine
    // that goes on making them.
    TEST(ScriptStopNested, ACoroutineMakingCoroutinesEnds)
    {
      EXPECT_EXIT(RunStopped("coroutine.wrap(function()\n"
                             "  RequestEnd()\n"
                             "  while true do coroutine.resume(coroutine.create(function() while true do end end)) end\n"
                             "end)()"),
                  testing::ExitedWithCode(0), "");
    }

    INSTANTIATE_TEST_SUITE_P(Loops, ScriptStopTest, testing::ValuesIn(kLoops),
                             [](const testing::TestParamInfo<StuckScript> &info) { return info.param.name; });

    class SlowCallStopTest : public testing::TestWithParam<StuckScript>
    {
    };

    TEST_P(SlowCallStopTest, TheRequestEndsTheLoopAtItsNextCall)
    {
      EXPECT_EXIT(RunStoppedFromOutside(GetParam()), testing::ExitedWithCode(0), "");
    }

    // Taking the hook away before the request keeps nothing from it.
    TEST(ScriptStopNested, AScriptThatTookTheHookAwayEnds)
    {
      EXPECT_EXIT(RunStopped("debug.sethook()\nRequestEnd()\nwhile true do end"), testing::ExitedWithCode(0), "");
    }

    // The request and a script's sethook in a place the stop hook cannot
    // reach (a finalizer runs with the hooks off), as when the request comes
    // inside debug.sethook: the script goes on after it, looping.
    TEST(ScriptStopNested, AScriptSettingItsHookAtTheRequestEnds)
    {
      EXPECT_EXIT(RunStopped(R"(
        local clears = { __gc = function() RequestEnd() debug.sethook() end }
        local function drop() setmetatable({}, clears) end
        drop()
        collectgarbage()
        while true do end
      )"),
                  testing::ExitedWithCode(0), "");
    }

    // RunStopped, and the global named stays false: the chunk sets it true
    // only past the point where the stop must have ended it.
    void RunStoppedBefore(const std::string &chunk, const char *global)
    {
      alarm(240);
      lua_State *L = NewState();
      int status = luaL_loadstring(L, chunk.c_str());
      if (status == LUA_OK)
        status = lua_pcall(L, 0, 0, 0);
      lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
      lua_pushstring(L, global);
      lua_rawget(L, -2);
      const bool reached = lua_toboolean(L, -1);
      LuaInterface::FreeState(L);
      if (reached)
        std::exit(3);
      std::exit(status != LUA_OK && LuaInterface::ScriptsStopping() ? 0 : 1);
    }

    // The hook a script takes away from another coroutine than its own, at
    // the request, is given back to that coroutine, not only to the caller:
    // here the coroutine that resumed the caller, which goes on when the
    // caller's resume returns to it. (The finalizer runs with the hooks off,
    // so the request and the sethook both come before any stop.)
    TEST(ScriptStopNested, AHookTakenAwayFromAnotherCoroutineIsGivenBack)
    {
      EXPECT_EXIT(RunStoppedBefore(R"(
        escaped = false
        local outer
        outer = coroutine.create(function()
          local inner = coroutine.create(function()
            local clears = { __gc = function() RequestEnd() debug.sethook(outer) end }
            local function drop() setmetatable({}, clears) end
            drop()
            collectgarbage()
            while true do end
          end)
          coroutine.resume(inner)
          escaped = true
        end)
        coroutine.resume(outer)
        while true do end
      )",
                                   "escaped"),
                  testing::ExitedWithCode(0), "");
    }

    // The stop's error is a refused allocation, which Lua first answers with
    // a full collection: on a large heap that is the whole cost of the stop,
    // at every raise. The collector is stopped before it, for good: the
    // garbage made just before the request is still there after the stop
    // (the pause keeps the collector's own cycle away), and the collector is
    // stopped.
    void RunStoppedOnAHeap(const std::string &loop)
    {
      alarm(240);
      lua_State *L = NewState();
      int status = luaL_loadstring(L, (R"(
        heap = {}
        for i = 1, 1e5 do heap[i] = { i } end
        collectgarbage('setpause', 1000)
        collectgarbage()
        live = collectgarbage('count')
        for i = 1, 5e4 do local garbage = { i } end
        made = collectgarbage('count')
        RequestEnd()
      )" + loop)
                                              .c_str());
      if (status == LUA_OK)
        status = lua_pcall(L, 0, 0, 0);
      const double left = lua_gc(L, LUA_GCCOUNT, 0) + lua_gc(L, LUA_GCCOUNTB, 0) / 1024.0;
      const bool collecting = lua_gc(L, LUA_GCISRUNNING, 0) != 0;
      lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
      lua_pushliteral(L, "live");
      lua_rawget(L, -2);
      const double live = lua_tonumber(L, -1);
      lua_pushliteral(L, "made");
      lua_rawget(L, -3);
      const double made = lua_tonumber(L, -1);
      LuaInterface::FreeState(L);
      if (status == LUA_OK || !LuaInterface::ScriptsStopping() || made <= live)
        std::exit(1);
      std::exit((left - live > (made - live) / 2 ? 0 : 2) + (collecting ? 4 : 0));
    }

    TEST(ScriptStopHeap, TheStopRunsNoCollection)
    {
      EXPECT_EXIT(RunStoppedOnAHeap("while true do end"), testing::ExitedWithCode(0), "");
      // Each pcall that catches the stop's error raises it anew.
      EXPECT_EXIT(RunStoppedOnAHeap("local function nest(n) if n == 0 then while true do end end "
                                    "pcall(nest, n - 1) while true do end end nest(10)"),
                  testing::ExitedWithCode(0), "");
    }

    INSTANTIATE_TEST_SUITE_P(Loops, SlowCallStopTest, testing::ValuesIn(kSlowCallLoops),
                             [](const testing::TestParamInfo<StuckScript> &info) { return info.param.name; });

    // The real program, its script stuck in a frame, gets SIGTERM: it ends
    // as after a closed window, through its whole shutdown.
    class StuckProgramTest : public testing::TestWithParam<StuckScript>
    {
    };

    TEST_P(StuckProgramTest, EndsCleanlyOnSigterm)
    {
      const StuckScript &c = GetParam();
      Testing::ContentCopy content(std::string("stuck-") + c.name, {"lua"});
      content.Write("content/lua/zz_stuck.lua", std::string(c.setup) + R"(
        local frames = 0
        function gui.Update()
          frames = frames + 1
          if frames == 20 then
            print("stuck script: frame 20")
            )" + c.loop + R"(
          end
        end
      )");
      Testing::ProgramResult run = Testing::RunProgramIn(content.Root(), std::chrono::milliseconds(0),
                                                         Testing::PROGRAM_EXIT_LIMIT, "stuck script: frame 20");
      ASSERT_TRUE(run.exitedInTime) << "status " << run.status << "\n" << run.output;
      EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
      EXPECT_NE(run.output.find("Termination requested: the scripts stop"), std::string::npos) << run.output;
      EXPECT_NE(run.output.find("Shut down at the termination request"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("Lua error"), std::string::npos) << run.output;
      // The systems' files are written after the shutdown.
      bool statistics = false;
      std::error_code error;
      for (const auto &entry : std::filesystem::directory_iterator(content.Path("metrics"), error))
        statistics = statistics || entry.path().extension() == ".txt";
      EXPECT_TRUE(statistics) << run.output;
    }

    // The shutdown's own call into the scripts would loop: once the program
    // is asked to end it runs none.
    const StuckScript kProgramLoops[] = {
        kLoops[0],
        kLoops[1],
        kLoops[2],
        {"ShutdownScriptLoops", "function gamespace.RemoveGameSpace() while true do end end"},
        {"HookTakenAway", "debug.sethook() while true do end"},
        {"HookTakenAwayInALoop", "while true do debug.sethook() end"},
        kSlowCallLoops[0],
        kSlowCallLoops[1],
        kSlowCallLoops[2],
        kSlowCallLoops[3],
        kSlowCallLoops[4],
    };

    INSTANTIATE_TEST_SUITE_P(Loops, StuckProgramTest, testing::ValuesIn(kProgramLoops),
                             [](const testing::TestParamInfo<StuckScript> &info) { return info.param.name; });

    // A single C call that never returns is beyond any hook: the program is
    // ended by the signal once the grace after the request is over. The
    // grace is the test's own, so the wait is the program's shutdown.
    TEST(StuckProgramInACall, EndsByTheSignalAfterTheGrace)
    {
      Testing::ContentCopy content("stuck-call", {"lua"});
      content.Write("content/lua/zz_stuck.lua", R"(
        local frames = 0
        function gui.Update()
          frames = frames + 1
          if frames == 20 then
            local subject = string.rep("a", 100000)
            print("stuck script: frame 20")
            subject:find(".-.-b")
          end
        end
      )");
      Testing::ProgramResult run = Testing::RunProgramIn(content.Root(), std::chrono::milliseconds(0),
                                                         Testing::PROGRAM_EXIT_LIMIT, "stuck script: frame 20",
                                                         {"-grace", "2"});
      // Killed by SIGKILL instead when the grace never ends.
      ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status << "\n" << run.output;
      EXPECT_EQ(WTERMSIG(run.status), SIGTERM) << run.output;
      // The grace ended is the one given, not the program's own.
      EXPECT_NE(run.output.find("A termination request the program has not honoured in 2 s ends it by its signal"),
                std::string::npos)
          << run.output;
    }
  }
}
