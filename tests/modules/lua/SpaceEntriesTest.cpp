#include "modules/lua/interface/SpaceEntries.h"
#include "support/LuaEval.h"

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <cstdlib>
#include <string>

namespace Framework
{
  namespace
  {
    // A bare state holding the scripts' tables of spaces as a case sets them up.
    class SpaceEntriesTest : public ::testing::Test
    {
    protected:
      void SetUp() override { Fresh(); }
      void TearDown() override { lua_close(L); }

      void Fresh()
      {
        if (L)
          lua_close(L);
        L = luaL_newstate();
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
      }

      void Run(const std::string &code)
      {
        ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
        lua_settop(L, 0);
      }
      std::string Eval(const std::string &expression) { return Testing::LuaEval(L, expression); }

      lua_State *L = nullptr;
    };

    // Tables that would run script code on a plain write or read (a
    // metatable on a table, on the globals) and tables the scripts replaced
    // by other values: the space's entries go where they are tables, nothing
    // runs, the rest is left alone. Each path is read raw and shows the
    // value it ends at, or the first value on it that is no table.
    TEST_F(SpaceEntriesTest, TheSpaceLeavesTheTablesWithoutRunningScripts)
    {
      struct Case
      {
        const char *name;
        const char *setup;
        const char *expected;
      };
      const Case cases[] = {
          {"plain tables",
           "gamespace = { spaces = { Hud = 1, Kept = 2 }, paused = { Hud = true } } "
           "components = { live = { Hud = {}, Kept = {} } }",
           "nil nil nil 2 table"},
          {"watched tables",
           "gamespace = { spaces = setmetatable({ Hud = 1, Kept = 2 }, watch), paused = setmetatable({}, watch) } "
           "components = { live = setmetatable({ Kept = {} }, watch) }",
           "nil nil nil 2 table"},
          {"watched globals",
           "gamespace = { spaces = { Hud = 1, Kept = 2 }, paused = { Hud = true } } "
           "components = { live = { Hud = {} } } setmetatable(_G, watch)",
           "nil nil nil 2 nil"},
          {"tables replaced", "gamespace = { spaces = 'text', paused = 5 } components = 7", "text 5 7 text 7"},
          {"no tables", "gamespace = nil components = nil", "nil nil nil nil nil"},
      };
      for (const Case &c : cases)
      {
        Fresh();
        Run(R"(
          touched = 0
          watch = { __index = function() touched = touched + 1 end,
                    __newindex = function() touched = touched + 1 end }
        )");
        Run(c.setup);
        LuaInterface::ForgetSpace(L, "Hud");
        EXPECT_EQ(lua_gettop(L), 0) << c.name;
        Run(R"(
          local function at(path)
            local t = _G
            for key in path:gmatch('[^.]+') do
              if type(t) ~= 'table' then break end
              t = rawget(t, key)
            end
            return type(t) == 'table' and 'table' or tostring(t)
          end
          rawset(_G, 'result', table.concat({ at('gamespace.spaces.Hud'), at('gamespace.paused.Hud'),
            at('components.live.Hud'), at('gamespace.spaces.Kept'), at('components.live.Kept') }, ' '))
        )");
        EXPECT_EQ(Eval("rawget(_G, 'result')"), c.expected) << c.name;
        EXPECT_EQ(Eval("rawget(_G, 'touched')"), "0") << c.name;
      }
    }

    // A finalizer is due when the space is forgotten: every step of the
    // collector is a whole cycle here, and the first allocation after the
    // setup takes one. It writes the tables and fails, which outside a
    // protected call aborts the program. The collector's pause keeps it
    // for later; the tables are read back with the collector stopped, and
    // the child answers what it found.
    const char *const kFinalizerDue = R"(
      gamespace = { spaces = { Hud = 1, Kept = 2 }, paused = { Hud = true } }
      components = { live = { Hud = {}, Kept = {} } }
      collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e6) collectgarbage()
      local function drop()
        setmetatable({}, { __gc = function() gamespace.spaces.Hud = 'back' error('finalizer fails') end })
      end
      drop()
    )";

    TEST_F(SpaceEntriesTest, AFinalizerDueRunsNotWhileTheTablesAreWritten)
    {
      EXPECT_EXIT(
          {
            Run(kFinalizerDue);
            LuaInterface::ForgetSpace(L, "Hud");
            lua_gc(L, LUA_GCSTOP, 0);
            std::exit(Eval("tostring(rawget(gamespace.spaces, 'Hud')) .. ' ' .. tostring(gamespace.paused.Hud) .. "
                           "' ' .. tostring(components.live.Hud)") == "nil nil nil"
                          ? 0
                          : 1);
          },
          testing::ExitedWithCode(0), "");
    }

    // The collector waits while the tables are written and is then as the
    // scripts left it: running, or stopped by them.
    TEST_F(SpaceEntriesTest, TheCollectorIsLeftAsTheScriptsHadIt)
    {
      Run("gamespace = { spaces = { Hud = 1 }, paused = {} } components = { live = {} }");
      for (bool running : {true, false, true})
      {
        Run(running ? "collectgarbage('restart')" : "collectgarbage('stop')");
        LuaInterface::ForgetSpace(L, "Hud");
        EXPECT_EQ(Eval("collectgarbage('isrunning')"), running ? "true" : "false");
      }
      EXPECT_EQ(Eval("gamespace.spaces.Hud"), "nil");
    }
  }
}
