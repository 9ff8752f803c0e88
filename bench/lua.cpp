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
// Those run in a bare state (luaL_newstate, loops called by lua_pcall). The
// game's scripts run in the engine's own state: its allocator keeps every
// block in a list of the state's (StateMemory.h), every call from C++ passes
// the gate (ScriptGate.h: ProtectedCall) and the engine's functions are
// published into it by the start-up. So the bound calls are timed again in
// that state, made by the engine's own CreateState (its interface script
// and content/lua's scripts run, so it is run from the source root), the
// loops called through the gate as the engine calls a script, and held
// against the lean binding in the bare state. The calls from C++ into a Lua
// function are timed too, one per call: a lean lua_pcall in the bare state,
// the gate's ProtectedCall in the engine's state, and the engine's
// CallFunction by dotted name, the route of every hook and script event.
// Every Lua-side case runs a Lua loop of kCallsPerLoop calls, every C++-side
// case kCallsPerLoop calls from C++; a summary with the ratios (fastest
// repetition of each) is printed at exit.
#include "modules/functionbinding/Function.h"
#include "modules/lua/interface/LuaInterface.h"
#include "modules/lua/interface/ScriptGate.h"
#include "modules/lua/transfer/LuaTransfer.h"
#include "modules/meta/Member.h"
#include "modules/meta/TypeInfo.h"
#include "modules/meta/TypeRegistry.h"
#include "modules/meta/Variable.h"
#include "modules/metatypes/RegisterMetaTypes.h"

#include <benchmark/benchmark.h>
#include <lua5.2/lua.hpp>

#include "BlockRatios.h"
#include "MachineLoad.h"

#include <ctime>
#include <cstddef>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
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

  // --- The reflected path -------------------------------------------------

  // The free functions push their answers onto the calling state, as the
  // engine's own GetVariable does.
  void GetVariable(BenchCounter *object, Member *member)
  {
    lua_State *L = LuaInterface::CallingState();
    if (!object || !member || !L)
      return;
    member->Of(object).ToLua(L);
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
    lua_State *L = LuaInterface::CallingState();
    if (!object || !member || !L)
      return;
    SetFromStack(L, object, member);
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

  const char *const kPrologue = "local n = ... local obj, speed, name = obj, speedMember, nameMember local x ";

  // The loops timed in both states: `reflected` names the table the
  // reflected pair is published in.
  std::map<std::string, std::string> BoundBodies(const std::string &reflected)
  {
    return {
      {"empty", ""},
      {"method bound", "obj:Add(1.5)"},
      {"get float bound", "x = " + reflected + ".GetVariable(obj, speed)"},
      {"set float bound", reflected + ".SetVariable(obj, speed, 2.5)"},
      {"get string bound", "x = " + reflected + ".GetVariable(obj, name)"},
      {"set string bound", reflected + ".SetVariable(obj, name, 'renamed')"},
    };
  }

  std::string LoopChunk(const std::string &body)
  {
    return std::string(kPrologue) + "for i = 1, n do " + body + " end return x";
  }

  // The bench's object and its members' records as globals of the state, as a
  // script finds them.
  void PushBenchGlobals(lua_State *L, BenchCounter &counter)
  {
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
  }

  // A bare state with the engine's conversions and metatables: the start-up
  // scripts are not needed for calls into the engine.
  struct LuaBench
  {
    lua_State *L = nullptr;
    BenchCounter counter;
    std::map<std::string, int> loops;
    int nothing = LUA_NOREF;  // an empty Lua function, called from C++

    LuaBench()
    {
      RegisterBenchTypes();
      L = luaL_newstate();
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

      PushBenchGlobals(L, counter);

      std::map<std::string, std::string> bodies = BoundBodies("engine");
      bodies.insert({
        {"method runtime", "obj:AddRuntime(1.5)"},
        {"method hand", "obj:AddByHand(1.5)"},
        {"method lean", "obj:AddLean(1.5)"},
        {"get float lean", "x = hand.GetVariableLean(obj, speed)"},
        {"set float lean", "hand.SetVariableLean(obj, speed, 2.5)"},
        {"get float hand", "x = hand.GetVariable(obj, speed)"},
        {"get float typed", "x = hand.GetSpeed(obj, speed)"},
        {"set float hand", "hand.SetVariable(obj, speed, 2.5)"},
        {"set float typed", "hand.SetSpeed(obj, speed, 2.5)"},
        {"get string lean", "x = hand.GetVariableLean(obj, name)"},
        {"set string lean", "hand.SetVariableLean(obj, name, 'renamed')"},
        {"get string hand", "x = hand.GetVariable(obj, name)"},
        {"set string hand", "hand.SetVariable(obj, name, 'renamed')"},
      });
      if (luaL_loadstring(L, "return function() end") == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK)
        nothing = luaL_ref(L, LUA_REGISTRYINDEX);
      lua_settop(L, 0);
      for (const auto &[kind, body] : bodies)
      {
        std::string chunk = LoopChunk(body);
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK)
        {
          std::fprintf(stderr, "lua bench: %s: %s\n", kind.c_str(), lua_tostring(L, -1));
          lua_pop(L, 1);
          continue;
        }
        loops[kind] = luaL_ref(L, LUA_REGISTRYINDEX);
      }
    }

    ~LuaBench() { lua_close(L); }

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

  // Whether the engine's state has an allocator other than the bare state's
  // (luaL_newstate's), for the summary, which outlives both states.
  bool g_engineOwnAllocator = false;

  // The engine's own state, made as the engine makes it, with the bench's
  // method and reflected pair published the way the engine publishes its
  // own. Once its scripts have run the engine touches the state only inside
  // the gate's protected call, so the bench's additions are made inside one.
  struct EngineBench
  {
    lua_State *L = nullptr;
    BenchCounter counter;
    std::map<std::string, int> loops;
    int nothing = LUA_NOREF;  // an empty Lua function, called from C++
    bool ready = false;

    EngineBench()
    {
      if (!std::filesystem::is_regular_file(LuaInterface::InterfaceScript()))
      {
        std::fprintf(stderr, "lua bench: no %s here: the engine's state is made from the source root\n",
                     LuaInterface::InterfaceScript());
        return;
      }
      LuaBench &bare = Bench();  // registers the bench's types before the state's metatables are made
      L = LuaInterface::CreateState();
      if (!L)
        return;
      g_engineOwnAllocator = lua_getallocf(L, nullptr) != lua_getallocf(bare.L, nullptr);
      lua_settop(L, 0);
      lua_pushcfunction(L, &LuaInterface::ErrorHandler);
      lua_pushcfunction(L, &SetUp);
      lua_pushlightuserdata(L, this);
      ready = LuaInterface::ProtectedCall(L, 1, 0, 1) == LUA_OK;
      lua_settop(L, 0);
    }

    ~EngineBench() { LuaInterface::CloseState(L); }

    // Inside the gate: publishes, makes the globals and compiles the loops.
    static int SetUp(lua_State *L)
    {
      auto *bench = static_cast<EngineBench *>(lua_touserdata(L, 1));
      lua_settop(L, 0);
      LuaInterface::Publish<&BenchCounter::Add>(L, "Add");
      LuaInterface::Publish<&GetVariable>(L, "GetVariable", "bench");
      LuaInterface::Publish<&SetVariable>(L, "SetVariable", "bench");
      PushBenchGlobals(L, bench->counter);
      luaL_loadstring(L, "return function() end");
      lua_call(L, 0, 1);
      bench->nothing = luaL_ref(L, LUA_REGISTRYINDEX);
      lua_getglobal(L, "bench");
      luaL_loadstring(L, "return function() end");
      lua_call(L, 0, 1);
      lua_setfield(L, -2, "Nothing");
      lua_pop(L, 1);
      for (const auto &[kind, body] : BoundBodies("bench"))
      {
        if (luaL_loadstring(L, LoopChunk(body).c_str()) != LUA_OK)
          return lua_error(L);
        bench->loops["engine " + kind] = luaL_ref(L, LUA_REGISTRYINDEX);
      }
      return 0;
    }

    // One loop, called as the engine calls a script: through the gate with
    // the engine's message handler. False when it did not run to its end.
    bool Run(int loop)
    {
      lua_settop(L, 0);
      lua_pushcfunction(L, &LuaInterface::ErrorHandler);
      lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
      lua_pushinteger(L, kCallsPerLoop);
      const int status = LuaInterface::ProtectedCall(L, 1, 1, 1);
      lua_settop(L, 0);
      return status == LUA_OK;
    }
  };

  EngineBench &EngineState()
  {
    static EngineBench s_bench;
    return s_bench;
  }

  // Nanoseconds per Lua call, by kind, filled by the benchmarks.
  std::map<std::string, double> &Results()
  {
    static std::map<std::string, double> s_results;
    return s_results;
  }

  // Times `run` (kCallsPerLoop calls a turn; false when it failed) and keeps
  // the kind's fastest repetition, the one least disturbed by other work.
  template <typename Run> void Timed(benchmark::State &state, const char *kind, Run run)
  {
    long long iterations = 0;
    double start = ThreadNanoseconds();
    for (auto _ : state)
    {
      if (!run())
      {
        state.SkipWithError("the calls raised a Lua error");
        return;
      }
      ++iterations;
    }
    double ns = ThreadNanoseconds() - start;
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

  void LuaLoop(benchmark::State &state, const char *kind)
  {
    LuaBench &bench = Bench();
    auto found = bench.loops.find(kind);
    if (found == bench.loops.end())
    {
      state.SkipWithError("loop did not compile");
      return;
    }
    Timed(state, kind, [&bench, loop = found->second] { return bench.Run(loop); });
  }

  void EngineLoop(benchmark::State &state, const char *kind)
  {
    EngineBench &bench = EngineState();
    auto found = bench.loops.find(kind);
    if (!bench.ready || found == bench.loops.end())
    {
      state.SkipWithError("the engine's state did not come up (run from the source root)");
      return;
    }
    Timed(state, kind, [&bench, loop = found->second] { return bench.Run(loop); });
  }

  // From C++ into an empty Lua function, kCallsPerLoop times: the lean
  // protected call in the bare state.
  void CallLean(benchmark::State &state)
  {
    LuaBench &bench = Bench();
    lua_State *L = bench.L;
    Timed(state, "call lean", [L, ref = bench.nothing] {
      bool ok = true;
      for (int i = 0; i < kCallsPerLoop; ++i)
      {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        ok = lua_pcall(L, 0, 0, 0) == LUA_OK && ok;
      }
      lua_settop(L, 0);
      return ok;
    });
  }

  // The same through the gate in the engine's state, with its handler.
  void CallGate(benchmark::State &state)
  {
    EngineBench &bench = EngineState();
    if (!bench.ready)
    {
      state.SkipWithError("the engine's state did not come up (run from the source root)");
      return;
    }
    lua_State *L = bench.L;
    Timed(state, "call gate", [L, ref = bench.nothing] {
      bool ok = true;
      lua_settop(L, 0);
      lua_pushcfunction(L, &LuaInterface::ErrorHandler);
      for (int i = 0; i < kCallsPerLoop; ++i)
      {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        ok = LuaInterface::ProtectedCall(L, 0, 0, 1) == LUA_OK && ok;
      }
      lua_settop(L, 0);
      return ok;
    });
  }

  // The engine's own route: CallFunction by dotted name.
  void CallByName(benchmark::State &state)
  {
    EngineBench &bench = EngineState();
    if (!bench.ready)
    {
      state.SkipWithError("the engine's state did not come up (run from the source root)");
      return;
    }
    lua_State *L = bench.L;
    Timed(state, "call by name", [L] {
      for (int i = 0; i < kCallsPerLoop; ++i)
        LuaInterface::CallFunction(L, "bench.Nothing");
      return LuaInterface::ScriptsMayRun();
    });
  }

  // The ratios timed in turn: blocks of each side's loops one right after
  // the other on the same thread, the order turning from block to block,
  // each block timed by the thread's own processor time. A burst of other
  // work lands on both sides of a block alike, so the median of the blocks'
  // ratios holds from run to run.
  // A block of 1,000 loops (a million calls, about a tenth of a second)
  // holds the garbage collector's steps of both sides alike.
  constexpr int kBlocksInTurn = 21, kLoopsABlock = 1000;

  struct InTurn
  {
    BenchPeer::BlockRatios ratios;
    double oursNs = 0.0, peerNs = 0.0;  // per call, over every block
  };

  // In the order they were timed.
  std::vector<std::pair<std::string, InTurn>> &InTurnResults()
  {
    static std::vector<std::pair<std::string, InTurn>> s_results;
    return s_results;
  }

  std::string &InTurnLoads()
  {
    static std::string s_loads;
    return s_loads;
  }

  // False when either side failed.
  template <typename Ours, typename Peer> bool TimeInTurn(const std::string &what, Ours ours, Peer peer)
  {
    InTurn result;
    double total[2] = {0.0, 0.0};
    for (int block = 0; block < kBlocksInTurn; ++block)
    {
      double times[2] = {0.0, 0.0};
      for (const int side : {block % 2, 1 - block % 2})
      {
        const double start = ThreadNanoseconds();
        for (int i = 0; i < kLoopsABlock; ++i)
          if (!(side == 0 ? ours() : peer()))
            return false;
        times[side] = ThreadNanoseconds() - start;
        total[side] += times[side];
      }
      result.ratios.Add(times[0], times[1]);
    }
    const double calls = static_cast<double>(kBlocksInTurn) * kLoopsABlock * kCallsPerLoop;
    result.oursNs = total[0] / calls;
    result.peerNs = total[1] / calls;
    InTurnResults().emplace_back(what, result);
    return true;
  }

  // The ratios the README quotes, each timed in turn: the bound calls, in
  // the bare state and in the engine's, over the lean binding in the bare
  // state; the calls from C++ through the gate and by name over the lean
  // lua_pcall.
  void CallsInTurn(benchmark::State &state)
  {
    LuaBench &bare = Bench();
    EngineBench &engine = EngineState();
    if (!engine.ready)
    {
      state.SkipWithError("the engine's state did not come up (run from the source root)");
      return;
    }
    auto loop = [](auto &bench, const std::string &kind) {
      const int ref = bench.loops.count(kind) ? bench.loops.at(kind) : LUA_NOREF;
      return [&bench, ref] { return ref != LUA_NOREF && bench.Run(ref); };
    };
    lua_State *bareL = bare.L, *engineL = engine.L;
    const int bareNothing = bare.nothing, engineNothing = engine.nothing;
    auto lean = [bareL, bareNothing] {
      bool ok = true;
      for (int i = 0; i < kCallsPerLoop; ++i)
      {
        lua_rawgeti(bareL, LUA_REGISTRYINDEX, bareNothing);
        ok = lua_pcall(bareL, 0, 0, 0) == LUA_OK && ok;
      }
      lua_settop(bareL, 0);
      return ok;
    };
    auto gate = [engineL, engineNothing] {
      bool ok = true;
      lua_settop(engineL, 0);
      lua_pushcfunction(engineL, &LuaInterface::ErrorHandler);
      for (int i = 0; i < kCallsPerLoop; ++i)
      {
        lua_rawgeti(engineL, LUA_REGISTRYINDEX, engineNothing);
        ok = LuaInterface::ProtectedCall(engineL, 0, 0, 1) == LUA_OK && ok;
      }
      lua_settop(engineL, 0);
      return ok;
    };
    auto byName = [engineL] {
      for (int i = 0; i < kCallsPerLoop; ++i)
        LuaInterface::CallFunction(engineL, "bench.Nothing");
      return LuaInterface::ScriptsMayRun();
    };
    const std::string before = BenchPeer::Load();
    bool ok = true;
    for (auto _ : state)
    {
      for (const char *kind : {"method", "get float", "set float", "get string", "set string"})
      {
        const std::string name(kind);
        ok = TimeInTurn(name + ": bare state bound over lean", loop(bare, name + " bound"), loop(bare, name + " lean")) &&
             ok;
        ok = TimeInTurn(name + ": engine's state bound over bare state lean", loop(engine, "engine " + name + " bound"),
                        loop(bare, name + " lean")) &&
             ok;
      }
      ok = TimeInTurn("C++ into Lua: the gate's ProtectedCall over lean lua_pcall", gate, lean) && ok;
      ok = TimeInTurn("C++ into Lua: CallFunction by name over lean lua_pcall", byName, lean) && ok;
    }
    InTurnLoads() = before + " before, " + BenchPeer::Load() + " after";
    if (!ok)
      state.SkipWithError("the calls raised a Lua error");
  }
  BENCHMARK(CallsInTurn)->Iterations(1);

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
#define QUORVIK_ENGINE_LOOP(name, kind) BENCHMARK_CAPTURE(EngineLoop, name, kind)->MinTime(0.05)->Repetitions(10)
  QUORVIK_ENGINE_LOOP(EngineEmptyLoop, "engine empty");
  QUORVIK_ENGINE_LOOP(EngineMethodBound, "engine method bound");
  QUORVIK_ENGINE_LOOP(EngineGetFloatBound, "engine get float bound");
  QUORVIK_ENGINE_LOOP(EngineSetFloatBound, "engine set float bound");
  QUORVIK_ENGINE_LOOP(EngineGetStringBound, "engine get string bound");
  QUORVIK_ENGINE_LOOP(EngineSetStringBound, "engine set string bound");
#undef QUORVIK_ENGINE_LOOP
#undef QUORVIK_LUA_LOOP
  BENCHMARK(CallLean)->MinTime(0.05)->Repetitions(10);
  BENCHMARK(CallGate)->MinTime(0.05)->Repetitions(10);
  BENCHMARK(CallByName)->MinTime(0.05)->Repetitions(10);

  // Runs after the benchmarks, when the static results are complete.
  struct Summary
  {
    // Making the results first makes them outlive this summary.
    Summary()
    {
      Results();
      InTurnResults();
      InTurnLoads();
    }
    ~Summary()
    {
      auto &results = Results();
      if (results.empty() && InTurnResults().empty())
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
      // The engine's own state against the lean binding in the bare one: the
      // loops' own turns differ between the states, so each side's empty
      // loop is taken out of its own figure.
      const bool engineLoop = results.count("engine empty") > 0;
      const double engineEmpty = engineLoop ? results["engine empty"] : 0.0;
      if (engineLoop)
        std::printf("lua: the engine's state (%s, loops called through the gate): the empty loop %.2f ns per turn\n",
                    g_engineOwnAllocator ? "its own allocator" : "THE BARE STATE'S ALLOCATOR", engineEmpty);
      for (const char *kind : {"method", "get float", "set float", "get string", "set string"})
      {
        const std::string engine = std::string("engine ") + kind + " bound", lean = std::string(kind) + " lean";
        if (!results.count(engine) || !results.count(lean) || results[lean] <= 0)
          continue;
        const double e = results[engine], h = results[lean];
        std::printf("lua: %-12s engine's state bound %6.1f ns, bare state lean %6.1f ns, ratio %.2fx", kind, e, h,
                    e / h);
        if (engineLoop && hasLoop && h > loop)
          std::printf(" (without each state's loop %.2fx)", (e - engineEmpty) / (h - loop));
        std::printf("\n");
      }
      if (results.count("call lean") && results["call lean"] > 0)
      {
        const double lean = results["call lean"];
        std::printf("lua: C++ into an empty Lua function: lean lua_pcall %.1f ns", lean);
        if (results.count("call gate"))
          std::printf(", the gate's ProtectedCall %.1f ns (%.2fx)", results["call gate"], results["call gate"] / lean);
        if (results.count("call by name"))
          std::printf(", the engine's CallFunction by name %.1f ns (%.2fx)", results["call by name"],
                      results["call by name"] / lean);
        std::printf("\n");
      }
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
      if (!InTurnResults().empty())
        std::printf("lua in turn: %d blocks of %d loops a side, ours and the other one after the other, the order "
                    "turning from block to block; %s\n",
                    kBlocksInTurn, kLoopsABlock, InTurnLoads().c_str());
      for (const auto &[what, result] : InTurnResults())
        std::printf("lua in turn: %s: %.1f ns over %.1f ns a call, ratio %s\n", what.c_str(), result.oursNs,
                    result.peerNs, result.ratios.Text().c_str());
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
