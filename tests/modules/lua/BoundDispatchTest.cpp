#include "LuaFixture.h"

#include "modules/functionbinding/Function.h"
#include "modules/meta/TypeRegistry.h"

#include <string>
#include <vector>

// A function published with Publish gets a dispatcher made for it; one bound
// from a Function at run time gets the general one (or one made for its
// count). Both must behave alike in every case, errors included.
namespace Framework
{
  namespace
  {
    class BoundDispatchTest : public LuaStartTest
    {
    protected:
      void SetUp() override
      {
        LuaStartTest::SetUp();
        WriteScript("content/lua/engine/includes/interface.lua", R"(
          filesystem = {} function filesystem.LoadLuaFiles() end
          function SetupCMetatables() end
          function LuaLoaded() end
        )");
        Start();
        ASSERT_NE(L, nullptr);
      }

      // Runs the chunk, then reads `x` and `n` (how many values the last call
      // gave); returns them with everything logged on the way.
      std::string Outcome(const std::string &chunk)
      {
        Run("x = nil n = nil");
        std::string log = Captured([&] { Run(chunk); });
        return "x=" + Eval("x") + " n=" + Eval("n") + " log=" + log;
      }
    };

    // Names of their own: in the sanitizer build a same-named class in
    // another test file's unnamed namespace was seen to share its type record.
    int g_dispatchTaken = 0;
    int g_dispatchCalls = 0;
    int DispatchTakeOne(int value)
    {
      g_dispatchTaken = value;
      ++g_dispatchCalls;
      return value * 2;
    }

    int DispatchTakeTwo(int a, int b) { return a * 10 + b; }

    void DispatchNothing() { ++g_dispatchCalls; }

    struct DispatchCounter
    {
      int m_count = 0;
      void Add(int amount) { m_count += amount; }
    };

    struct DispatchStranger
    {
      int m_value = 0;
    };
  }

  TEST_F(BoundDispatchTest, PublishedAndRuntimeBindingsAgree)
  {
    LuaInterface::CreateGlobalTable(L, "published");
    LuaInterface::CreateGlobalTable(L, "runtime");
    LuaInterface::Publish<&DispatchTakeOne>(L, "TakeOne", "published");
    LuaInterface::Publish<&DispatchNothing>(L, "Nothing", "published");
    static Function takeOne = BindFunction<&DispatchTakeOne>();
    static Function nothing = BindFunction<&DispatchNothing>();
    LuaInterface::BindFunction(L, &takeOne, "TakeOne", "runtime");
    LuaInterface::BindFunction(L, &nothing, "Nothing", "runtime");

    const std::vector<std::string> chunks = {
      "x = T.TakeOne(21) n = select('#', T.TakeOne(21))",
      "x = T.TakeOne() n = select('#', T.TakeOne())",
      "x = T.TakeOne(4, 99)",
      "x = T.TakeOne('not a number')",
      "x = T.TakeOne(-1)",
      "x = T.Nothing() n = select('#', T.Nothing())",
      "x = T.Nothing(7) n = select('#', T.Nothing(7))",
    };
    for (const std::string &chunk : chunks)
    {
      std::string asPublished = "local T = published " + chunk;
      std::string asRuntime = "local T = runtime " + chunk;
      g_dispatchCalls = 0;
      std::string published = Outcome(asPublished);
      int publishedCalls = g_dispatchCalls;
      g_dispatchCalls = 0;
      std::string runtime = Outcome(asRuntime);
      EXPECT_EQ(published, runtime) << chunk;
      EXPECT_EQ(publishedCalls, g_dispatchCalls) << chunk;
    }
    // The values themselves: a result, the count rule's neutral value, and a
    // function without a result answering with the topmost value (nil when
    // nothing is left on the stack).
    EXPECT_EQ(Outcome("x = published.TakeOne(21) n = select('#', published.TakeOne(21))").substr(0, 9), "x=42 n=1 ");
    EXPECT_NE(Outcome("x = published.TakeOne()").find("Argument count wrong!"), std::string::npos);
    EXPECT_EQ(Outcome("x = published.Nothing() n = select('#', published.Nothing())").substr(0, 10), "x=nil n=1 ");
    EXPECT_EQ(Outcome("x = published.Nothing(7)").substr(0, 4), "x=7 ");
  }

  TEST_F(BoundDispatchTest, PublishedAndRuntimeMethodsAgreeOnTheirSelf)
  {
    TypeInfo *counterType =
      TypeRegistry::RegisterType<DispatchCounter>("DispatchTestCounter", "__DispatchTestCounter_MT", false);
    TypeRegistry::RegisterType<DispatchCounter *>("DispatchTestCounter*", counterType->GetMetatableName(), true);
    TypeInfo *strangerType =
      TypeRegistry::RegisterType<DispatchStranger>("DispatchTestStranger", "__DispatchTestStranger_MT", false);
    TypeRegistry::RegisterType<DispatchStranger *>("DispatchTestStranger*", strangerType->GetMetatableName(), true);
    for (const char *meta : {"__DispatchTestCounter_MT", "__DispatchTestStranger_MT"})
    {
      luaL_newmetatable(L, meta);
      lua_pushvalue(L, -1);
      lua_setfield(L, -2, "__index");
      lua_settop(L, 0);
    }
    LuaInterface::Publish<&DispatchCounter::Add>(L, "Add");
    static Function add = BindFunction<&DispatchCounter::Add>();
    LuaInterface::BindFunction(L, &add, "AddRuntime", nullptr);

    DispatchCounter counter;
    DispatchStranger stranger;
    Variable self(&counter);
    LuaInterface::UserdataToLua(L, &self);
    lua_setglobal(L, "counter");
    Variable other(&stranger);
    LuaInterface::UserdataToLua(L, &other);
    lua_setglobal(L, "stranger");
    lua_pushlightuserdata(L, &counter);
    lua_setglobal(L, "light");

    const std::vector<std::string> chunks = {
      "x = counter:M(3)",
      "x = counter.M(4)",
      "x = counter.M(stranger, 5)",
      "x = counter.M(light, 6)",
      "x = counter.M({}, 7)",
      "x = counter:M()",
      "x = counter:M(1, 2)",
    };
    for (const std::string &chunk : chunks)
    {
      std::string asPublished = chunk, asRuntime = chunk;
      asPublished.replace(asPublished.find(":M") != std::string::npos ? asPublished.find(":M") : asPublished.find(".M"),
                          2, asPublished.find(":M") != std::string::npos ? ":Add" : ".Add");
      asRuntime.replace(asRuntime.find(":M") != std::string::npos ? asRuntime.find(":M") : asRuntime.find(".M"), 2,
                        asRuntime.find(":M") != std::string::npos ? ":AddRuntime" : ".AddRuntime");
      int before = counter.m_count;
      std::string published = Outcome(asPublished);
      int publishedGain = counter.m_count - before;
      before = counter.m_count;
      std::string runtime = Outcome(asRuntime);
      EXPECT_EQ(published, runtime) << chunk;
      EXPECT_EQ(publishedGain, counter.m_count - before) << chunk;
    }
    // 3, then 0 (a missing argument reads 0) and 1 (the extra one is
    // dropped), twice: the refused selves change nothing.
    EXPECT_EQ(counter.m_count, 8);
    std::string refused = Outcome("x = counter.Add(stranger, 5)");
    EXPECT_NE(refused.find("where DispatchTestCounter was expected"), std::string::npos) << refused;
    std::string missing = Outcome("x = counter.Add(4)");
    EXPECT_NE(missing.find("Couldn't find self, try using :Func() and not .Func()"), std::string::npos) << missing;
    EXPECT_EQ(missing.substr(0, 6), "x=nil ");
    EXPECT_EQ(stranger.m_value, 0);

    TypeRegistry::Unregister("DispatchTestStranger*");
    TypeRegistry::Unregister("DispatchTestStranger");
    TypeRegistry::Unregister("DispatchTestCounter*");
    TypeRegistry::Unregister("DispatchTestCounter");
  }

  // A closure made for one argument whose Function is given a two-argument
  // signature later must read both arguments, not one.
  TEST_F(BoundDispatchTest, AFunctionGivenAnotherSignatureLaterIsCalledAsItIsNow)
  {
    static Function changing = BindFunction<&DispatchTakeOne>();
    LuaInterface::BindFunction(L, &changing, "Changing", nullptr);
    EXPECT_EQ(Eval("Changing(5)"), "10");
    changing = BindFunction<&DispatchTakeTwo>();
    std::string log = Captured([&] { EXPECT_EQ(Eval("Changing(4, 2)"), "42"); });
    EXPECT_EQ(log, "");
  }
}
