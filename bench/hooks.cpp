// Hook dispatch against the plain loop it replaces: N connected handlers
// called through a HookManager versus N std::function calls, and a handle
// resolution versus a raw pointer read. A summary with the ratios is printed
// at exit.
#include "engine/hooks/HookManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
  using namespace Framework;
  using Clock = std::chrono::steady_clock;

  // The handler does a single float addition, so the timings mostly reflect the cost of reaching
  // it.
  struct Listener
  {
    float m_total = 0.0f;
    void OnUpdate(float dt) { m_total += dt; }
  };

  // One fixture serves all four benchmarks, so both sides of a ratio work on the same listeners.
  // The hook manager is built from the table's raw pointer, so table must stay declared before
  // hooks: members are constructed in that order and destroyed in reverse.
  struct Scene
  {
    std::unique_ptr<HandleManager> table = std::make_unique<HandleManager>();
    HookManager hooks{table.get()};
    // Each listener has its own allocation, so its address stays valid when this vector grows; the
    // lambdas in direct keep that raw address.
    std::vector<std::unique_ptr<Listener>> listeners;
    std::vector<Handle> handles;
    std::vector<std::function<void(float)>> direct;

    explicit Scene(int count)
    {
      for (int i = 0; i < count; ++i)
      {
        listeners.push_back(std::make_unique<Listener>());
        Listener *listener = listeners.back().get();
        Handle handle = table->Insert(listener);
        handles.push_back(handle);
        hooks.Connect("LogicUpdate", handle, BindFunction<&Listener::OnUpdate>());
        direct.emplace_back([listener](float dt) { listener->OnUpdate(dt); });
      }
    }
  };

  // Nanoseconds per iteration, by (kind, size), filled by the benchmarks.
  std::map<std::string, std::map<int, double>> &Results()
  {
    static std::map<std::string, std::map<int, double>> s_results;
    return s_results;
  }

  // Runs body once per benchmark iteration and stores the mean wall time of a whole iteration,
  // covering all size items, under kind and size. Callers build their Scene first, so setup stays
  // outside the measured span.
  template <typename Body>
  void Timed(benchmark::State &state, const char *kind, int size, Body &&body)
  {
    long long iterations = 0;
    auto start = Clock::now();
    for (auto _ : state)
    {
      body();
      ++iterations;
    }
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    // The library may run a benchmark several times while it settles on an iteration count. Each
    // run overwrites the entry, so the last one is what the summary prints.
    if (iterations > 0)
      Results()[kind][size] = ns / static_cast<double>(iterations);
    // The library multiplies size by the iterations, divides by the elapsed time and inverts the
    // result. With size 10, 1000 iterations and 50 microseconds in total, that gives 5e-9 seconds
    // per item.
    state.counters["per_item_ns"] =
      benchmark::Counter(static_cast<double>(size), benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
  }

  void HookCall(benchmark::State &state)
  {
    int size = static_cast<int>(state.range(0));
    Scene scene(size);
    Timed(state, "hook", size, [&] { scene.hooks.Call("LogicUpdate", 0.016f); });
    // Using a total after the loop helps keep the additions from being discarded as unused.
    // front() needs at least one listener, which the registered sizes guarantee.
    benchmark::DoNotOptimize(scene.listeners.front()->m_total);
  }

  void StdFunctionLoop(benchmark::State &state)
  {
    int size = static_cast<int>(state.range(0));
    Scene scene(size);
    Timed(state, "function", size, [&] {
      for (auto &call : scene.direct)
        call(0.016f);
    });
    benchmark::DoNotOptimize(scene.listeners.front()->m_total);
  }

  void ResolveHandle(benchmark::State &state)
  {
    int size = static_cast<int>(state.range(0));
    Scene scene(size);
    Timed(state, "resolve", size, [&] {
      for (Handle handle : scene.handles)
        benchmark::DoNotOptimize(scene.table->GetAs<Listener>(handle));
    });
  }

  void ReadPointer(benchmark::State &state)
  {
    int size = static_cast<int>(state.range(0));
    Scene scene(size);
    // Filled before timing starts, so the loop walks a flat vector just as ResolveHandle walks its
    // handles.
    std::vector<Listener *> pointers;
    for (auto &listener : scene.listeners)
      pointers.push_back(listener.get());
    Timed(state, "pointer", size, [&] {
      for (Listener *pointer : pointers)
        benchmark::DoNotOptimize(pointer);
    });
  }

  // The summary looks results up by these same sizes, so a size added here is printed only if its
  // lists gain it too.
  BENCHMARK(HookCall)->Arg(1)->Arg(10)->Arg(1000);
  BENCHMARK(StdFunctionLoop)->Arg(1)->Arg(10)->Arg(1000);
  BENCHMARK(ResolveHandle)->Arg(1)->Arg(10)->Arg(1000);
  BENCHMARK(ReadPointer)->Arg(1)->Arg(10)->Arg(1000);

  // Runs after the benchmarks, when the static results are complete.
  struct Summary
  {
    // Making the results first makes them outlive this summary.
    Summary() { Results(); }
    ~Summary()
    {
      auto &results = Results();
      // A missing or zero base yields 0 instead of a division by zero; 30 ns over 10 ns yields
      // 3.00.
      auto ratio = [&](const char *a, const char *b, int size) {
        double base = results[b][size];
        return base > 0 ? results[a][size] / base : 0.0;
      };
      for (int size : {1, 10, 1000})
      {
        // A benchmark filter can leave one side untimed, and such a size is skipped.
        if (!results["hook"].count(size) || !results["function"].count(size))
          continue;
        std::printf("hooks: %4d handlers: hook %.1f ns, std::function loop %.1f ns, ratio %.2fx (goal <= 3x)\n", size,
                    results["hook"][size], results["function"][size], ratio("hook", "function", size));
      }
      for (int size : {1, 10, 1000})
      {
        if (!results["resolve"].count(size) || !results["pointer"].count(size))
          continue;
        std::printf("hooks: %4d handles: resolve %.1f ns, pointer read %.1f ns, ratio %.2fx\n", size,
                    results["resolve"][size], results["pointer"][size], ratio("resolve", "pointer", size));
      }
    }
  } g_summary;
}
