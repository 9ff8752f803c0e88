// Whole frames of the graphics system: N Sprite components (in spaces of 5,000) (4
// textures, 3 layers) drawn through the space hooks, the layers and the
// present, in milliseconds per frame with the draw calls it made; and 10,000
// live particles, logic and draw apart. The same sprite scene drawn by LÖVE
// (bench/love, when `love` is installed) runs in the same process run and the
// ratio is printed: against LÖVE drawing them as its users do (one list per
// layer and texture, no sleep), and against the first peer, whose textures
// alternate sprite by sprite. Run from the source root under a display (xvfb-run) with
// Mesa's software GL.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LovePeer.h"
#include "components/graphics/ParticleEmitters.h"
#include "components/graphics/ParticleSystem.h"
#include "components/graphics/Sprite.h"
#include "components/graphics/SpriteLight.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "renderer/RenderContext.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  struct World
  {
    Engine *engine = nullptr;
    bool ready = false;
  };

  World &GetWorld()
  {
    static World world;
    if (world.engine)
      return world;
    world.engine = new Engine();
    world.engine->AddSystem(new GameLogic());
    world.engine->AddSystem(new VantorPhysics());  // registers the Transform's creator
    auto *graphics = new VantorGraphics(nullptr);
    graphics->m_vsync = false;
    world.engine->AddSystem(graphics);
    // Full screen: the display's size, 1920x1080 under the Xvfb screen the
    // README gives, as large as the peer's window.
    world.engine->MakeWindow(nullptr, 1, true);
    world.engine->Initialize();
    world.ready = GRAPHICS && GRAPHICS->GetRenderer();
    return world;
  }

  GameObject *Make(GameSpace *space, std::initializer_list<EComponent> types)
  {
    GameObject *object = space->CreateEmptyObject();
    const Handle self = object->m_self;
    for (EComponent type : types)
      if (GameComponent *component = space->CreateComponent(type))
        space->GetObject(self)->AddComponent(component);
    return space->GetObject(self);
  }

  double Milliseconds(std::chrono::steady_clock::duration d)
  {
    return std::chrono::duration<double, std::milli>(d).count();
  }

  void BM_SpriteComponentsFrame(benchmark::State &state)
  {
    World &world = GetWorld();
    if (!world.ready)
    {
      state.SkipWithError("no renderer (run under a display)");
      return;
    }
    const int count = static_cast<int>(state.range(0));
    // A space's handle table holds 16384 entries (an object and its Transform
    // and Sprite take three), so the scene fills as many spaces as it needs.
    constexpr int kPerSpace = 5000;
    std::vector<GameSpace *> spaces;
    const char *textures[4] = {"Floor.png", "Wall.png", "Particle.png", "White.png"};
    std::uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < count; ++i)
    {
      if (i % kPerSpace == 0)
      {
        spaces.push_back(world.engine->CreateSpace(("sprites" + std::to_string(spaces.size())).c_str()));
        // Lit like a level: one light over the picture per layer.
        for (std::uint32_t layer = 0; layer < 3 && spaces.size() == 1; ++layer)
        {
          GameObject *light = Make(spaces.back(), {EComponent::Transform, EComponent::SpriteLight});
          auto *lamp = light->GetComponent<SpriteLight>(EComponent::SpriteLight);
          auto *where = light->GetComponent<Transform>(EComponent::Transform);
          if (!lamp || !where)
            continue;
          where->SetScale(Vec3(1920.0f, 1080.0f, 0.0f));
          lamp->m_spriteName = "White.png";
          lamp->m_layer = layer;
          light->Initialize();
        }
      }
      GameObject *object = Make(spaces.back(), {EComponent::Transform, EComponent::Sprite});
      auto *transform = object->GetComponent<Transform>(EComponent::Transform);
      auto *sprite = object->GetComponent<Sprite>(EComponent::Sprite);
      if (!transform || !sprite)
      {
        state.SkipWithError("the scene could not be made");
        return;
      }
      transform->SetTranslation(Vec3(next() * 1920.0f - 960.0f, next() * 1080.0f - 540.0f, 0.0f));
      transform->SetRotation(next() * 6.28f);
      const float scale = 0.25f + next() * 0.5f;
      transform->SetScale(Vec3(scale, scale, 0.0f));
      sprite->m_spriteName = textures[(i / 3) % 4];
      sprite->m_layer = static_cast<std::uint32_t>(i % 3);
      object->Initialize();
    }
    world.engine->Update();  // starts the space
    double total = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
      const auto start = std::chrono::steady_clock::now();
      world.engine->Update();
      total += Milliseconds(std::chrono::steady_clock::now() - start);
      ++frames;
    }
    const double ms = frames ? total / frames : 0.0;
    state.counters["ms_per_frame"] = ms;
    state.counters["sprites_drawn"] = GRAPHICS->m_spritesDrawn;
    state.counters["draw_calls"] = GRAPHICS->GetRenderer()->GetFrameStats().drawCalls;
    // LÖVE drawing the sprites as its users do, grouped by texture; the first
    // peer, whose textures alternate sprite by sprite, as a second figure.
    const double love = BenchPeer::LoveGroupedMilliseconds(count);
    const double alternating = BenchPeer::LoveMilliseconds(count);
    if (love > 0.0)
    {
      state.counters["love_ms_per_frame"] = love;
      state.counters["ratio_to_love"] = ms / love;
      std::printf("%d sprites: %.2f ms against LÖVE grouping by texture %.2f ms (ratio %.2f)\n", count, ms, love,
                  ms / love);
    }
    if (alternating > 0.0)
    {
      state.counters["ratio_to_alternating_love"] = ms / alternating;
      std::printf("%d sprites: against LÖVE alternating textures (the first peer) %.2f ms (ratio %.2f)\n", count,
                  alternating, ms / alternating);
    }
    for (GameSpace *space : spaces)
      world.engine->RemoveSpace(space);
    world.engine->Update();
  }
  BENCHMARK(BM_SpriteComponentsFrame)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(20);

  void BM_TenThousandParticles(benchmark::State &state)
  {
    World &world = GetWorld();
    if (!world.ready)
    {
      state.SkipWithError("no renderer (run under a display)");
      return;
    }
    GameSpace *space = world.engine->CreateSpace("particles");
    GameObject *object = Make(space, {EComponent::Transform, EComponent::ParticleSystem});
    const Handle self = object->m_self;
    object->Initialize();
    auto *system = space->GetObject(self)->GetComponent<ParticleSystem>(EComponent::ParticleSystem);
    system->particleLife = {1000.0f, 1000.0f};
    system->SetTextureName("Particle.png");
    for (int i = 0; i < 10000; ++i)
      system->Spawn(Vec3(0, 0, 0), true);
    world.engine->Update();
    double logic = 0.0, frame = 0.0;
    int frames = 0;
    for (auto _ : state)
    {
      system = space->GetObject(self)->GetComponent<ParticleSystem>(EComponent::ParticleSystem);
      auto start = std::chrono::steady_clock::now();
      system->Update(1.0f / 60.0f);
      logic += Milliseconds(std::chrono::steady_clock::now() - start);
      start = std::chrono::steady_clock::now();
      world.engine->Update();
      frame += Milliseconds(std::chrono::steady_clock::now() - start);
      ++frames;
    }
    state.counters["logic_ms"] = frames ? logic / frames : 0.0;
    state.counters["frame_ms"] = frames ? frame / frames : 0.0;
    world.engine->RemoveSpace(space);
    world.engine->Update();
  }
  BENCHMARK(BM_TenThousandParticles)->Unit(benchmark::kMillisecond)->Iterations(20);
}
