/*
 * Drives the script binding both ways on a bare Lua state: C++ calls Lua functions by dotted name,
 * values are converted in each direction, and chunks call bound C++ functions. The stub script's
 * Record joins its arguments into one text and appends it to the global `calls`, which the tests
 * read back with Eval. Bound functions leave their traces in C++ globals instead, so tests reset
 * those before relying on them. Failures inside Lua show up as log text and neutral values, which
 * is why calls are wrapped in Captured.
 */
#include "LuaFixture.h"

#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "modules/functionbinding/Function.h"
#include "modules/lua/transfer/LuaTransfer.h"
#include "modules/meta/Handle.h"
#include "modules/meta/TypeRegistry.h"

#include <cstdint>
#include <string>

namespace Framework
{
  namespace
  {
    // A started state whose interface script defines the functions the
    // calls below reach.
    class LuaCallTest : public LuaStartTest
    {
    protected:
      void SetUp() override
      {
        LuaStartTest::SetUp();
        // Has to be written before Start, which runs it. Record returns three values to give the
        // stack test something to leave behind, and `inner.leaf` is a single key with a dot in it.
        WriteScript("content/lua/engine/includes/interface.lua", R"(
          filesystem = {} function filesystem.LoadLuaFiles() end
          function SetupCMetatables() end
          function LuaLoaded() end
          calls = {}
          function Record(...)
            local parts = {}
            for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
            calls[#calls + 1] = table.concat(parts, "|")
            return 1, 2, 3
          end
          gui = { Draw = function() calls[#calls + 1] = "gui.Draw" end }
          outer = { ["inner.leaf"] = function() calls[#calls + 1] = "inner.leaf" end }
          function Fail() error("failed on purpose") end
          function FailTable() error({}) end
          notATable = 5
        )");
        Start();
        ASSERT_NE(L, nullptr);
      }
    };

    int g_lastArgument = 0;
    // Counted apart from g_lastArgument, which can't tell a call with 0 from no call.
    int g_calls = 0;
    int TakeOne(int value)
    {
      g_lastArgument = value;
      ++g_calls;
      return value * 2;
    }

    // Holds the pointer itself, so that null and empty text stay distinguishable.
    const char *g_lastText = nullptr;
    void TakeText(const char *text) { g_lastText = text; }
  }

  TEST_F(LuaCallTest, DottedNamesReachTheirField)
  {
    struct Case
    {
      const char *name;
      const char *recorded;
    };
    // `outer` has no field `inner`, so the second name works only if all that follows the first
    // dot is tried as one key. Record without arguments stores an empty text; a call that never
    // happened would read as nil.
    for (const Case &c : {Case{"gui.Draw", "gui.Draw"}, Case{"outer.inner.leaf", "inner.leaf"}, Case{"Record", ""}})
    {
      Run("calls = {}");
      std::string log = Captured([&] { LuaInterface::CallFunction(L, c.name); });
      EXPECT_EQ(log.find("Lua error"), std::string::npos) << c.name << log;
      EXPECT_EQ(Eval("calls[1]"), c.recorded) << c.name;
    }
  }

  TEST_F(LuaCallTest, StackHeightIsUnchangedWhateverTheOutcome)
  {
    // A marker below the calls: height 1 and value 42 afterwards mean that nothing was left behind
    // and nothing beneath was popped.
    lua_pushinteger(L, 42);
    // Only Record succeeds. The others fail in the function, with an error value that isn't text,
    // or while the name is looked up, each at a different step.
    for (const char *name : {"Record", "Fail", "FailTable", "Missing", "missing.table", "notATable.field", "gui.Missing"})
    {
      std::string log = Captured([&] { LuaInterface::CallFunction(L, name); });
      EXPECT_EQ(lua_gettop(L), 1) << name;
      EXPECT_EQ(lua_tointeger(L, 1), 42) << name;
      if (std::string(name) != "Record")
      {
        EXPECT_NE(log.find("Lua error: "), std::string::npos) << name << ": " << log;
      }
    }
    std::string log = Captured([&] { LuaInterface::CallFunction(L, "Fail"); });
    EXPECT_NE(log.find("failed on purpose"), std::string::npos) << log;
    // One line: the log ends it.
    EXPECT_EQ(log.find("\n\n"), std::string::npos) << log;
  }

  TEST_F(LuaCallTest, ArgumentsArriveInOrderWithTheirLuaForms)
  {
    Run("calls = {}");
    std::string text = "std";
    // A default Handle holds 0xFFFFFFFF and reaches Lua as a signed number, hence the -1 at the
    // end.
    Captured([&] { LuaInterface::Call(L, "Record", "text", 7u, -3, 1.5f, true, text, Handle()); });
    EXPECT_EQ(Eval("calls[1]"), "text|7|-3|1.5|true|std|-1");

    Run("calls = {}");
    std::string log = Captured([&] { LuaInterface::CallFunction(L, "Record", "space", 0xFFFFFFFFu, 5u, "state"); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(Eval("calls[1]"), "space|-1|5|state");
  }

  struct ConversionCase
  {
    const char *lua;
    std::uint32_t expected;
  };

  // The low 32 bits are kept: 4294967296 is 2^32 and gives 0, while -1 gives 0xFFFFFFFF. Text that
  // reads as a number converts; nil, a table and the huge 1e300 give 0.
  TEST_F(LuaCallTest, ThirtyTwoBitValuesComeBackTruncated)
  {
    for (const ConversionCase &c : {ConversionCase{"-1", 0xFFFFFFFFu}, ConversionCase{"4294967295", 0xFFFFFFFFu},
                                    ConversionCase{"4294967296", 0u}, ConversionCase{"65537", 65537u},
                                    ConversionCase{"'12'", 12u}, ConversionCase{"nil", 0u}, ConversionCase{"{}", 0u},
                                    ConversionCase{"1e300", 0u}})
    {
      Run(std::string("value = ") + c.lua);
      lua_getglobal(L, "value");
      // No case expects 123, so a reader that writes nothing is noticed.
      std::uint32_t out = 123;
      Variable var(out);
      LuaTransfer::IntFromLua(L, -1, &var);
      lua_pop(L, 1);
      EXPECT_EQ(out, c.expected) << c.lua;
    }
  }

  TEST_F(LuaCallTest, ValuesRoundTrip)
  {
    // A Variable refers to the caller's variable, so `out` may be passed by value and the result
    // still lands in the test's local.
    auto roundTrip = [&](Variable in, Variable out) {
      in.ToLua(L);
      out.FromLua(L, -1);
      lua_pop(L, 1);
    };
    int i = -7, io = 0;
    roundTrip(Variable(i), Variable(io));
    EXPECT_EQ(io, -7);
    float f = 2.25f, fo = 0;
    roundTrip(Variable(f), Variable(fo));
    EXPECT_EQ(fo, 2.25f);
    bool b = true, bo = false;
    roundTrip(Variable(b), Variable(bo));
    EXPECT_TRUE(bo);
    // The explicit length keeps the embedded null; a transfer that stopped there would return just
    // `with`.
    std::string s = std::string("with\0nul", 8), so;
    roundTrip(Variable(s), Variable(so));
    EXPECT_EQ(so, s);
    Vec2 v2(1, -2), v2o;
    roundTrip(Variable(v2), Variable(v2o));
    EXPECT_EQ(v2o.x, 1);
    EXPECT_EQ(v2o.y, -2);
    Vec3 v3(1, 2, 3), v3o;
    roundTrip(Variable(v3), Variable(v3o));
    EXPECT_EQ(v3o.z, 3);
    Handle h, ho(5u);
    roundTrip(Variable(h), Variable(ho));
    EXPECT_EQ(static_cast<std::uint32_t>(ho), 0xFFFFFFFFu);

    // Wrong kinds read as neutral values, never as garbage or null text.
    lua_newtable(L);
    Variable text(static_cast<const char *>("x"));
    text.FromLua(L, -1);
    Vec3 none(9, 9, 9);
    Variable vec(none);
    lua_pushboolean(L, 1);
    vec.FromLua(L, -1);
    lua_pop(L, 2);
    EXPECT_STREQ(static_cast<const char *>(text.GetData()), "");
    EXPECT_EQ(none.x, 0);
  }

  TEST_F(LuaCallTest, BoundFunctionChecksItsArgumentCount)
  {
    // Static because the binding is handed this object's address, which must stay valid for later
    // calls.
    static Function takeOne = BindFunction<&TakeOne>();
    LuaInterface::BindFunction(L, &takeOne, "TakeOne", "engine");
    g_calls = 0;
    // The extra 99 is reported and dropped, but the call goes ahead once with 21.
    std::string log = Captured([&] { Run("twice = engine.TakeOne(21, 99)"); });
    EXPECT_NE(log.find("Argument count wrong!"), std::string::npos) << log;
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_lastArgument, 21);
    EXPECT_EQ(Eval("twice"), "42");

    log = Captured([&] { Run("zero = engine.TakeOne()"); });
    EXPECT_NE(log.find("Argument count wrong!"), std::string::npos);
    EXPECT_EQ(g_lastArgument, 0);
    EXPECT_EQ(Eval("zero"), "0");
    EXPECT_EQ(lua_gettop(L), 0);
  }

  TEST_F(LuaCallTest, MissingTextArgumentIsEmptyNotNull)
  {
    static Function takeText = BindFunction<&TakeText>();
    LuaInterface::BindFunction(L, &takeText, "TakeText", nullptr);
    // Null beforehand, so the assertion below also fails if TakeText is never reached.
    g_lastText = nullptr;
    Captured([&] { Run("TakeText()"); });
    ASSERT_NE(g_lastText, nullptr);
    EXPECT_STREQ(g_lastText, "");
    Run("TakeText('abc')");
  }

  struct CallCounter
  {
    int m_count = 0;
    void Add(int amount) { m_count += amount; }
  };

  TEST_F(LuaCallTest, MethodOnMissingSelfIsReportedAndNotCalled)
  {
    TypeInfo *counterType = TypeRegistry::RegisterType<CallCounter>("LuaTestCounter", "__LuaTestCounter_MT", false);
    TypeRegistry::RegisterType<CallCounter *>("LuaTestCounter*", counterType->GetMetatableName(), true);
    luaL_newmetatable(L, "__LuaTestCounter_MT");
    // With the metatable as its own __index, `counter:Add` finds functions stored in the
    // metatable.
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_settop(L, 0);
    static Function add = BindFunction<&CallCounter::Add>();
    LuaInterface::BindFunction(L, &add, "Add", nullptr);

    CallCounter counter;
    Variable self(&counter);
    LuaInterface::UserdataToLua(L, &self);
    lua_setglobal(L, "counter");
    Run("counter:Add(3)");
    EXPECT_EQ(counter.m_count, 3);

    // With a dot, 4 takes the place of self and the amount is missing. Both problems are logged
    // and Add doesn't run, so the count stays 3.
    std::string log = Captured([&] { Run("counter.Add(4)"); });
    EXPECT_NE(log.find("Argument count wrong!"), std::string::npos) << log;
    EXPECT_NE(log.find("Couldn't find self, try using :Func() and not .Func()"), std::string::npos) << log;
    EXPECT_EQ(counter.m_count, 3);
    TypeRegistry::Unregister("LuaTestCounter*");
    TypeRegistry::Unregister("LuaTestCounter");
  }
}
