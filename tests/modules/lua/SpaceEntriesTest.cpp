#include "modules/lua/interface/SpaceEntries.h"
#include "support/LuaEval.h"

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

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
