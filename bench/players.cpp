// One frame of the test arena with four players firing the Automatic
// continuously and 200 live projectiles, with game logic, physics and draw
// submission timed apart (milliseconds per frame, as counters).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "FiringArena.h"
#include "components/combat/players/PlayerController.h"

using namespace Framework;

namespace
{
  void ArenaFrame(benchmark::State &state)
  {
    Bench::FiringArena arena(state.range(0) != 0);
    if (!arena.Ready(state))
      return;
    GameSpace *space = arena.Space();
    for (auto _ : state)
    {
      arena.Frame();
      // Keep the count of live projectiles at 200: new shots replace the oldest.
      state.PauseTiming();
      arena.KeepProjectiles();
      state.ResumeTiming();
    }
    int fired = 0;
    for (Handle player : arena.Players())
      if (GameObject *object = space->GetObject(player))
        if (auto *controller = object->GetComponent<PlayerController>(EComponent::PlayerController))
          fired += controller->m_shots;
    state.counters["shots"] = fired;
    state.counters["projectiles"] = static_cast<double>(arena.Shots().size());
    const double frames = static_cast<double>(state.iterations());
    arena.Report(state, frames);
    std::printf("players arena frame (%s): logic %.3f ms, physics %.3f ms, draw submission %.3f ms per frame\n",
                arena.Drawn() ? "drawn" : "not drawn", arena.LogicMs(frames), arena.PhysicsMs(frames), arena.DrawMs(frames));
  }
}

// Drawing under software OpenGL costs far more per frame, so fewer frames of it.
BENCHMARK(ArenaFrame)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(ArenaFrame)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
