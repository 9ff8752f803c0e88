// Object and component churn through the pools, and one logic frame over many
// objects with a "LogicUpdate" handler each.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "systems/gamelogic/GameLogic.h"
#include "types/SceneBuilders.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  struct World
  {
    World()
    {
      engine = new Engine();
      RegisterTestComponents(engine->m_factory);
      logic = new GameLogic();
      engine->AddSystem(logic);
      space = engine->CreateSpace("bench");
      space->m_started = true;
    }
    ~World()
    {
      engine->Shutdown();
      delete engine;
    }
    Engine *engine;
    GameLogic *logic;
    GameSpace *space;
  };

  void SpawnAndDestroy(benchmark::State &state)
  {
    World world;
    const int count = static_cast<int>(state.range(0));
    // A space's 16384 handles are shared by objects and components: four per
    // object here, so the objects come and go in batches that fit the table.
    const int batch = 2500;
    for (auto _ : state)
    {
      for (int done = 0; done < count; done += batch)
      {
        for (int i = 0; i < batch; ++i)
        {
          GameObject *object = world.space->CreateEmptyObject();
          for (EComponent type : {EComponent::Transform, EComponent::Sprite, EComponent::Camera})
            object->AddComponent(world.space->CreateComponent(type));
          object->Initialize();
          object->Destroy();
        }
        world.space->Cleanup();
      }
    }
    state.counters["s_per_object"] = benchmark::Counter(
      static_cast<double>(count) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }

  void LogicFrame(benchmark::State &state)
  {
    World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
    {
      GameObject *object = world.space->CreateEmptyObject();
      object->AddComponent(world.space->CreateComponent(EComponent::Camera));
      object->Initialize();
    }
    for (auto _ : state)
      world.logic->Update(0.0167f);
    state.counters["s_per_object"] = benchmark::Counter(
      static_cast<double>(count) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
}

BENCHMARK(SpawnAndDestroy)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(LogicFrame)->Arg(5000)->Unit(benchmark::kMicrosecond);
