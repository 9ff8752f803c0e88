// Saving and loading spaces of objects with four components each. A space's
// handle table holds 16384 handles shared by objects and components, so the
// 5,000 objects (25,000 handles) are split over two spaces of 2,500.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/types/SceneBuilders.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "modules/serializer/Serializer.h"
#include "support/FileRoutes.h"

using namespace Framework;

namespace
{
  constexpr int s_spaces = 2;
  constexpr int s_perSpace = 2500;

  // Built on the first call and never deleted, so it outlives every space the benchmarks make. The
  // test components are registered before the engine is handed out, so calling this first lets
  // Fill create them.
  Engine &TheEngine()
  {
    static Engine *s_engine = [] {
      auto *engine = new Engine();
      Testing::RegisterTestComponents(engine->m_factory);
      return engine;
    }();
    return *s_engine;
  }

  // Each object takes five handles, itself and four components, so one space uses 2,500 * 5 =
  // 12,500 of its 16,384. Raising s_perSpace above 3,276 would run past the table.
  void Fill(GameSpace &space)
  {
    for (int i = 0; i < s_perSpace; ++i)
    {
      GameObject *object = space.CreateEmptyObject();
      Handle self = object->m_self;
      object->m_name = "Object" + std::to_string(i);
      EComponent types[] = {EComponent::Transform, EComponent::Sprite, EComponent::Camera, EComponent::LuaComponent};
      for (EComponent type : types)
      {
        GameComponent *component = space.CreateComponent(type);
        // The object is looked up by handle for every component instead of through the pointer
        // from above, because pools move their elements when they grow.
        space.GetObject(self)->AddComponent(component);
        if (type == EComponent::Transform)
          static_cast<Transform *>(component)->SetTranslation(Vec3(static_cast<float>(i), 2.0f, 0.0f));
        // The cast is unchecked, so it holds only while the factory builds the Sprite type as a
        // NamedComponent.
        if (type == EComponent::Sprite)
          static_cast<Testing::NamedComponent *>(component)->m_text = "sprite";
      }
    }
  }

  std::string PathOf(int index) { return "/tmp/quorvik_bench_space_" + std::to_string(index) + ".space"; }

  void Save(GameSpace &space, const std::string &path)
  {
    File file;
    TestSupport::OpenToWrite(file, path);
    SaveOptions options{true};
    // The global serializer points at a local here, so the pointer is cleared before this function
    // returns.
    g_Serializer.m_context = &options;
    g_Serializer.m_depth = 0;
    GET_TYPE(GameSpace)->Serialize(&file, Variable(GET_TYPE(GameSpace), &space));
    g_Serializer.m_context = nullptr;
  }

  void Load(GameSpace &space, const std::string &path)
  {
    File file;
    TestSupport::OpenToRead(file, path);
    // Consumes the text up to the first newline, so Deserialize starts on the second line.
    file.GetLine('\n');
    g_Serializer.m_depth = 0;
    GET_TYPE(GameSpace)->Deserialize(&file, Variable(GET_TYPE(GameSpace), &space));
  }

  void BM_SaveSpaces(benchmark::State &state)
  {
    TheEngine();
    GameSpace spaces[s_spaces];
    for (GameSpace &space : spaces)
      Fill(space);
    for (auto _ : state)
      for (int i = 0; i < s_spaces; ++i)
        Save(spaces[i], PathOf(i));
    // The rate multiplies the count by the iterations and divides by the elapsed time: 5,000
    // objects at 10 ms an iteration show as 500,000 per second.
    state.counters["objects/s"] =
      benchmark::Counter(static_cast<double>(s_spaces * s_perSpace), benchmark::Counter::kIsIterationInvariantRate);
  }
  BENCHMARK(BM_SaveSpaces)->Unit(benchmark::kMillisecond);

  void BM_LoadSpaces(benchmark::State &state)
  {
    TheEngine();
    {
      // Writes the files itself, so loading does not depend on the save benchmark having run. The
      // inner block destroys these source spaces before timing starts.
      GameSpace spaces[s_spaces];
      for (int i = 0; i < s_spaces; ++i)
      {
        Fill(spaces[i]);
        Save(spaces[i], PathOf(i));
      }
    }
    for (auto _ : state)
    {
      // Fresh spaces for every iteration, so nothing is loaded on top of earlier objects. Their
      // construction and destruction are part of the measured time.
      GameSpace spaces[s_spaces];
      for (int i = 0; i < s_spaces; ++i)
        Load(spaces[i], PathOf(i));
      benchmark::DoNotOptimize(spaces[0].ObjectCount());
    }
    state.counters["objects/s"] =
      benchmark::Counter(static_cast<double>(s_spaces * s_perSpace), benchmark::Counter::kIsIterationInvariantRate);
  }
  BENCHMARK(BM_LoadSpaces)->Unit(benchmark::kMillisecond);
}
