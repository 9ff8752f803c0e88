// Calls from Lua into the engine through the reflection layer against the
// same calls written by hand as plain lua_CFunctions:
// - a method published into its class metatable (LuaInterface::Publish, as
//   every engine function is), called as obj:Add(1.5);
// - reading and writing a reflected member through the GetVariable /
//   SetVariable shape (object userdata, Member userdata from "__members",
//   value through the member type's hooks).
// The peer is the lean form a careful hand-writer uses: the metatables are
// upvalues of the closure, compared by identity, so no name is looked up.
// More forms are timed for reference: closures using luaL_checkudata,
// which looks the metatable up by name on every call ("hand"), closures
// that know the member's C++ type and use no records or hooks ("typed"), and
// the method bound from a Function at run time, which takes the general
// dispatcher ("runtime").
// Every case runs a Lua loop of kCallsPerLoop calls; a summary with the
// bound/lean ratios (fastest repetition of each) is printed at exit.
#include "modules/functionbinding/Function.h"
#include "modules/lua/interface/LuaInterface.h"
#include "modules/lua/transfer/LuaTransfer.h"
#include "modules/meta/Member.h"
#include "modules/meta/TypeInfo.h"
#include "modules/meta/TypeRegistry.h"
#include "modules/meta/Variable.h"
#include "modules/metatypes/RegisterMetaTypes.h"

#include <benchmark/benchmark.h>
#include <lua5.2/lua.hpp>

#include <ctime>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
  using namespace Framework;
  // The thread's own CPU time: on a shared machine the time the loop spends
  // descheduled would otherwise land on whichever case ran then.
  double ThreadNanoseconds()
  {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
  }

  constexpr int kCallsPerLoop = 1000;
  const char *const kMetatable = "__BenchCounter_MT";
  const char *const kMemberMetatable = "__Member_MT";

  struct BenchCounter
  {
    double m_total = 0.0;
    float m_speed = 1.0f;
    std::string m_name = "counter";

    void Add(float amount) { m_total += amount; }
  };

  // The state the free functions push their answers onto; the engine's own
  // versions take it from the engine.
  lua_State *g_L = nullptr;

  // --- The reflected path -------------------------------------------------

  void GetVariable(BenchCounter *object, Member *member)
  {
    if (!object || !member)
      return;
    member->Of(object).ToLua(g_L);
  }

  // What every setter below does once it has its object and member: read the
  // value at stack index 3 with the member's type and copy it in.
  void SetFromStack(lua_State *L, BenchCounter *object, const Member *member)
  {
    const TypeInfo *type = member->m_type;
    alignas(16) unsigned char storage[64];
    if (type->Size() > sizeof(storage))
      return;
    Variable value(type, storage);
    value.PlacementNew();
    value.FromLua(L, 3);
    type->Copy(member->Of(object).GetData(), storage);
    value.PlacementDelete();
  }

  // The third argument only reserves the slot: the value is read with the
  // member's own type from stack index 3.
  void SetVariable(BenchCounter *object, Member *member, int)
  {
    if (!object || !member)
      return;
    SetFromStack(g_L, object, member);
  }

  // --- The same by hand ----------------------------------------------------

  template <typename T>
  T *CheckPointer(lua_State *L, int index, const char *metatable)
  {
    return static_cast<T *>(static_cast<LuaUserdata *>(luaL_checkudata(L, index, metatable))->m_variable.GetData());
  }

  int AddByHand(lua_State *L)
  {
    BenchCounter *counter = CheckPointer<BenchCounter>(L, 1, kMetatable);
    float amount = static_cast<float>(luaL_checknumber(L, 2));
    counter->Add(amount);
    return 0;
  }

  // The member's type hooks, without the dispatcher.
  int GetVariableByHand(lua_State *L)
  {
    BenchCounter *object = CheckPointer<BenchCounter>(L, 1, kMetatable);
    Member *member = CheckPointer<Member>(L, 2, kMemberMetatable);
    member->Of(object).ToLua(L);
    return 1;
  }

  int SetVariableByHand(lua_State *L)
  {
    BenchCounter *object = CheckPointer<BenchCounter>(L, 1, kMetatable);
    Member *member = CheckPointer<Member>(L, 2, kMemberMetatable);
    SetFromStack(L, object, member);
    return 0;
  }

  // The self checks a careful hand-writer makes instead of checkudata: the
  // metatables are upvalues, compared by identity, so no name is looked up.
  template <typename T>
  T *LeanPointer(lua_State *L, int index, int metatableUpvalue)
  {
    void *block = lua_touserdata(L, index);
    bool same = false;
    if (block && lua_getmetatable(L, index))
    {
      same = lua_rawequal(L, -1, lua_upvalueindex(metatableUpvalue)) != 0;
      lua_pop(L, 1);
    }
    if (!same)
      luaL_argerror(L, index, "wrong userdata");
    return static_cast<T *>(static_cast<LuaUserdata *>(block)->m_variable.GetData());
  }

  int AddLean(lua_State *L)
  {
    BenchCounter *counter = LeanPointer<BenchCounter>(L, 1, 1);
    counter->Add(static_cast<float>(lua_tonumber(L, 2)));
    return 0;
  }

  int GetVariableLean(lua_State *L)
  {
    BenchCounter *object = LeanPointer<BenchCounter>(L, 1, 1);
    Member *member = LeanPointer<Member>(L, 2, 2);
    member->Of(object).ToLua(L);
    return 1;
  }

  int SetVariableLean(lua_State *L)
  {
    BenchCounter *object = LeanPointer<BenchCounter>(L, 1, 1);
    Member *member = LeanPointer<Member>(L, 2, 2);
    SetFromStack(L, object, member);
    return 0;
  }

  // Knows the member's C++ type: no records, no hooks.
  int GetSpeedTyped(lua_State *L)
  {
    BenchCounter *object = CheckPointer<BenchCounter>(L, 1, kMetatable);
    lua_pushnumber(L, object->m_speed);
    return 1;
  }

  int SetSpeedTyped(lua_State *L)
  {
    BenchCounter *object = CheckPointer<BenchCounter>(L, 1, kMetatable);
    object->m_speed = static_cast<float>(luaL_checknumber(L, 3));
    return 0;
  }

  // --- The state -----------------------------------------------------------

  void RegisterBenchTypes()
  {
    RegisterMetaTypes();
    TypeInfo *type = TypeRegistry::RegisterType<BenchCounter>("BenchCounter", kMetatable, false);
    TypeRegistry::RegisterType<BenchCounter *>("BenchCounter*", kMetatable, true);
    if (!type->GetMember("speed"))
    {
      type->AddMember(GET_TYPE(float), "speed", offsetof(BenchCounter, m_speed), true, false, nullptr, Function(),
                      Function());
      type->AddMember(GET_TYPE(std::string), "name", offsetof(BenchCounter, m_name), true, false, nullptr,
                      Function(), Function());
    }
  }

  void SetField(lua_State *L, const char *table, const char *name, lua_CFunction function)
  {
    lua_getglobal(L, table);
    lua_pushcfunction(L, function);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
  }

  // A bare state with the engine's conversions and metatables: the start-up
  // scripts are not needed for calls into the engine.
  struct LuaBench
  {
    lua_State *L = nullptr;
    BenchCounter counter;
    std::map<std::string, int> loops;

    LuaBench()
    {
      RegisterBenchTypes();
      L = luaL_newstate();
      g_L = L;
      luaL_openlibs(L);
      LuaTransfer::InstallBasicHooks();
      TypeDefaults &defaults = TypeInfo::Defaults();
      if (!defaults.m_toLua)
        defaults.m_toLua = &LuaInterface::UserdataToLua;
      if (!defaults.m_fromLua)
        defaults.m_fromLua = &LuaInterface::UserdataFromLua;
      LuaInterface::CreateMetatables(L);
      LuaInterface::CreateMemberTables(L);
      LuaInterface::CreateGlobalTable(L, "engine");
      LuaInterface::CreateGlobalTable(L, "hand");

      // Published the way every engine function is.
      LuaInterface::Publish<&BenchCounter::Add>(L, "Add");
      LuaInterface::Publish<&GetVariable>(L, "GetVariable", "engine");
      LuaInterface::Publish<&SetVariable>(L, "SetVariable", "engine");
      // For reference, the same method bound from a Function at run time.
      static Function add = BindFunction<&BenchCounter::Add>();
      LuaInterface::BindFunction(L, &add, "AddRuntime", nullptr);

      luaL_getmetatable(L, kMetatable);
      lua_pushcfunction(L, &AddByHand);
      lua_setfield(L, -2, "AddByHand");
      lua_pushvalue(L, -1);
      lua_pushcclosure(L, &AddLean, 1);
      lua_setfield(L, -2, "AddLean");
      lua_pop(L, 1);
      lua_getglobal(L, "hand");
      for (auto [name, function] : {std::pair{"GetVariableLean", &GetVariableLean},
                                    std::pair{"SetVariableLean", &SetVariableLean}})
      {
        luaL_getmetatable(L, kMetatable);
        luaL_getmetatable(L, kMemberMetatable);
        lua_pushcclosure(L, function, 2);
        lua_setfield(L, -2, name);
      }
      lua_pop(L, 1);
      SetField(L, "hand", "GetVariable", &GetVariableByHand);
      SetField(L, "hand", "SetVariable", &SetVariableByHand);
      SetField(L, "hand", "GetSpeed", &GetSpeedTyped);
      SetField(L, "hand", "SetSpeed", &SetSpeedTyped);

      Variable self(&counter);
      LuaInterface::UserdataToLua(L, &self);
      lua_setglobal(L, "obj");
      // The Member userdata a script finds in "__members", made directly so
      // the bench does not depend on which record fills that table.
      const TypeInfo *type = GET_TYPE(BenchCounter);
      for (const char *name : {"speed", "name"})
      {
        Variable member(GET_TYPE(Member *), const_cast<Member *>(type->GetMember(name)));
        LuaInterface::UserdataToLua(L, &member);
        lua_setglobal(L, (std::string(name) + "Member").c_str());
      }

      const char *prologue = "local n = ... local obj, speed, name = obj, speedMember, nameMember local x ";
      const std::map<std::string, std::string> bodies = {
        {"empty", ""},
        {"method bound", "obj:Add(1.5)"},
        {"method runtime", "obj:AddRuntime(1.5)"},
        {"method hand", "obj:AddByHand(1.5)"},
        {"method lean", "obj:AddLean(1.5)"},
        {"get float lean", "x = hand.GetVariableLean(obj, speed)"},
        {"set float lean", "hand.SetVariableLean(obj, speed, 2.5)"},
        {"get float bound", "x = engine.GetVariable(obj, speed)"},
        {"get float hand", "x = hand.GetVariable(obj, speed)"},
        {"get float typed", "x = hand.GetSpeed(obj, speed)"},
        {"set float bound", "engine.SetVariable(obj, speed, 2.5)"},
        {"set float hand", "hand.SetVariable(obj, speed, 2.5)"},
        {"set float typed", "hand.SetSpeed(obj, speed, 2.5)"},
        {"get string bound", "x = engine.GetVariable(obj, name)"},
        {"get string lean", "x = hand.GetVariableLean(obj, name)"},
        {"set string lean", "hand.SetVariableLean(obj, name, 'renamed')"},
        {"get string hand", "x = hand.GetVariable(obj, name)"},
        {"set string bound", "engine.SetVariable(obj, name, 'renamed')"},
        {"set string hand", "hand.SetVariable(obj, name, 'renamed')"},
      };
      for (const auto &[kind, body] : bodies)
      {
        std::string chunk = std::string(prologue) + "for i = 1, n do " + body + " end return x";
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK)
        {
          std::fprintf(stderr, "lua bench: %s: %s\n", kind.c_str(), lua_tostring(L, -1));
          lua_pop(L, 1);
          continue;
        }
        loops[kind] = luaL_ref(L, LUA_REGISTRYINDEX);
      }
    }

    ~LuaBench()
    {
      g_L = nullptr;
      lua_close(L);
    }

    // One loop of kCallsPerLoop calls; false when it raised an error.
    bool Run(int loop)
    {
      lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
      lua_pushinteger(L, kCallsPerLoop);
      if (lua_pcall(L, 1, 1, 0) != LUA_OK)
      {
        std::fprintf(stderr, "lua bench: %s\n", lua_tostring(L, -1));
        lua_settop(L, 0);
        return false;
      }
      lua_settop(L, 0);
      return true;
    }
  };

  LuaBench &Bench()
  {
    static LuaBench s_bench;
    return s_bench;
  }

  // Nanoseconds per Lua call, by kind, filled by the benchmarks.
  std::map<std::string, double> &Results()
  {
    static std::map<std::string, double> s_results;
    return s_results;
  }

  void LuaLoop(benchmark::State &state, const char *kind)
  {
    LuaBench &bench = Bench();
    auto found = bench.loops.find(kind);
    if (found == bench.loops.end())
    {
      state.SkipWithError("loop did not compile");
      return;
    }
    long long iterations = 0;
    double start = ThreadNanoseconds();
    for (auto _ : state)
    {
      if (!bench.Run(found->second))
      {
        state.SkipWithError("loop raised a Lua error");
        return;
      }
      ++iterations;
    }
    double ns = ThreadNanoseconds() - start;
    // The fastest repetition is the one least disturbed by other work.
    if (iterations > 0)
    {
      double perCall = ns / static_cast<double>(iterations) / kCallsPerLoop;
      auto [entry, fresh] = Results().emplace(kind, perCall);
      if (!fresh && perCall < entry->second)
        entry->second = perCall;
    }
    state.counters["per_call_ns"] =
      benchmark::Counter(kCallsPerLoop, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }

// Short repetitions, many of them: the fastest one is the one least
// disturbed by other work on a shared machine.
#define QUORVIK_LUA_LOOP(name, kind) BENCHMARK_CAPTURE(LuaLoop, name, kind)->MinTime(0.05)->Repetitions(10)
  QUORVIK_LUA_LOOP(EmptyLoop, "empty");
  QUORVIK_LUA_LOOP(MethodBound, "method bound");
  QUORVIK_LUA_LOOP(MethodHand, "method hand");
  QUORVIK_LUA_LOOP(MethodRuntime, "method runtime");
  QUORVIK_LUA_LOOP(MethodLean, "method lean");
  QUORVIK_LUA_LOOP(GetFloatBound, "get float bound");
  QUORVIK_LUA_LOOP(GetFloatHand, "get float hand");
  QUORVIK_LUA_LOOP(GetFloatLean, "get float lean");
  QUORVIK_LUA_LOOP(GetFloatTyped, "get float typed");
  QUORVIK_LUA_LOOP(SetFloatBound, "set float bound");
  QUORVIK_LUA_LOOP(SetFloatHand, "set float hand");
  QUORVIK_LUA_LOOP(SetFloatLean, "set float lean");
  QUORVIK_LUA_LOOP(SetFloatTyped, "set float typed");
  QUORVIK_LUA_LOOP(GetStringBound, "get string bound");
  QUORVIK_LUA_LOOP(GetStringHand, "get string hand");
  QUORVIK_LUA_LOOP(SetStringBound, "set string bound");
  QUORVIK_LUA_LOOP(SetStringHand, "set string hand");
  QUORVIK_LUA_LOOP(GetStringLean, "get string lean");
  QUORVIK_LUA_LOOP(SetStringLean, "set string lean");
#undef QUORVIK_LUA_LOOP

  // Runs after the benchmarks, when the static results are complete.
  struct Summary
  {
    // Making the results first makes them outlive this summary.
    Summary() { Results(); }
    ~Summary()
    {
      auto &results = Results();
      if (results.empty())
        return;
      // The loop's own turn, when it was timed, is taken out of the second ratio.
      bool hasLoop = results.count("empty") > 0;
      double loop = hasLoop ? results["empty"] : 0.0;
      std::printf("lua: nanoseconds per call, %d calls per Lua loop", kCallsPerLoop);
      if (hasLoop)
        std::printf("; the empty loop takes %.2f ns per turn", loop);
      std::printf("\n");
      auto line = [&](const char *what, const char *bound, const char *hand) {
        if (!results.count(bound) || !results.count(hand) || results[hand] <= 0)
          return;
        double b = results[bound], h = results[hand];
        std::printf("lua: %-12s bound %6.1f ns, lean %6.1f ns, ratio %.2fx", what, b, h, b / h);
        if (hasLoop && h > loop)
          std::printf(" (without the loop %.2fx)", (b - loop) / (h - loop));
        std::printf(" (goal <= 1.2x)\n");
      };
      line("method", "method bound", "method lean");
      line("get float", "get float bound", "get float lean");
      line("set float", "set float bound", "set float lean");
      line("get string", "get string bound", "get string lean");
      line("set string", "set string bound", "set string lean");
      // Other forms, for reference: self checked through luaL_checkudata's
      // lookup by name (hand), and a closure that knows the member's C++
      // type (typed).
      for (const char *kind : {"method", "get float", "set float", "get string", "set string"})
        for (const char *peer : {"hand", "typed", "runtime"})
        {
          std::string bound = std::string(kind) + " bound", other = std::string(kind) + " " + peer;
          if (results.count(bound) && results.count(other) && results[other] > 0)
            std::printf("lua: %-12s bound %6.1f ns, %-5s %6.1f ns, ratio %.2fx (for reference)\n", kind,
                        results[bound], peer, results[other], results[bound] / results[other]);
        }
    }
  } g_summary;
}

// The repetitions of all cases are shuffled together unless asked otherwise,
// so a burst of load from other work lands on every case alike instead of on
// whichever ran then.
int main(int argc, char **argv)
{
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char *> args(argv, argv + argc);
  bool given = false;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0)
      given = true;
  if (!given)
    args.insert(args.begin() + (argc > 0 ? 1 : 0), interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
