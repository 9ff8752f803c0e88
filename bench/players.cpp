// One frame of the test arena with four players firing the Automatic
// continuously and 200 live projectiles, with game logic, physics and draw
// submission timed apart (milliseconds per frame, as counters).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <deque>

#include "components/combat/players/PlayerController.h"
#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "engine/math/Random.h"
#include "systems/audio/VantorAudio.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/input/InputManager.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  constexpr int kProjectiles = 200;

  double Milliseconds(std::chrono::steady_clock::time_point from)
  {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
  }

  void ArenaFrame(benchmark::State &state)
  {
    const bool draw = state.range(0) != 0;
    g_WindowActive = true;
    auto *engine = new Engine();
    engine->m_traceLog.m_verbosity = TRACE_ERROR;
    auto *input = new InputManager();
    auto *logic = new GameLogic();
    auto *physics = new VantorPhysics();
    engine->AddSystem(input);
    engine->AddSystem(logic);
    engine->AddSystem(physics);
    engine->AddSystem(new VantorAudio());
    VantorGraphics *graphics = nullptr;
    if (draw)
    {
      graphics = new VantorGraphics(nullptr);
      graphics->m_vsync = false;
      engine->AddSystem(graphics);
    }
    engine->MakeWindow(nullptr, 1, false);
    engine->Initialize();
    engine->ChangeLevel("TestArena");
    engine->Update();
    GameSpace *space = engine->GetSpace("TestArena");
    if (!space)
    {
      state.SkipWithError("no TestArena level");
      return;
    }
    std::vector<Handle> players;
    for (int n = 1; n <= 4; ++n)
      for (std::uint32_t i = 0; i < space->GetObjectPool().Count(); ++i)
      {
        auto *object = space->GetObjectPool().GetAs<GameObject>(i);
        if (object->m_name == "Player" + std::to_string(n))
          players.push_back(object->m_self);
      }
    for (Handle player : players)
      if (GameObject *object = space->GetObject(player))
        if (auto *controller = object->GetComponent<PlayerController>(EComponent::PlayerController))
        {
          controller->m_combat.GiveWeapon("Automatic");
          // Past the spawn: nobody is invulnerable in the measured frames.
          controller->m_combat.m_spawnInvulnerable = false;
        }

    // Projectiles bouncing about inside the walls.
    std::deque<Handle> shots;
    auto addShot = [&](const Vec3 &at) {
      GameObject *shot = space->CreateObject("Bullet");
      if (!shot)
        return;
      shots.push_back(shot->m_self);
      if (auto *transform = shot->GetComponent<Transform>(EComponent::Transform))
        transform->SetTranslation(at);
      if (auto *body = shot->GetComponent<RigidBody>(EComponent::CircleCollider))
        body->SetVelocity(Vec3(RandomFloat(-600, 600), RandomFloat(-600, 600), 0));
    };
    for (int i = 0; i < kProjectiles; ++i)
      addShot(Vec3(RandomFloat(-800, 800), RandomFloat(-380, 380), 0));

    double logicMs = 0, physicsMs = 0, drawMs = 0;
    for (auto _ : state)
    {
      // Pads 1 to 3 have no device, so the state written here stays; pad 0
      // is the keyboard player's and is held the same way each frame.
      input->Update(0.0167f);
      for (int pad = 0; pad < 4; ++pad)
      {
        Platform::PadGamepad &g = input->m_pads[pad].m_state.m_gamepad;
        g.m_rightTrigger = 255;
        g.m_thumbRX = pad % 2 ? -20000 : 20000;
        g.m_thumbRY = 12000;
      }
      for (GameSpace *s : engine->GetSpaces())
        s->m_started = true;
      auto start = std::chrono::steady_clock::now();
      logic->Update(0.0167f);
      logicMs += Milliseconds(start);
      start = std::chrono::steady_clock::now();
      physics->Update(0.0167f);
      physicsMs += Milliseconds(start);
      if (graphics)
      {
        start = std::chrono::steady_clock::now();
        graphics->Update(0.0167f);
        drawMs += Milliseconds(start);
      }
      // Keep the count of live projectiles at 200: new shots replace the oldest.
      state.PauseTiming();
      for (std::uint32_t i = 0; i < space->GetObjectPool().Count(); ++i)
      {
        auto *object = space->GetObjectPool().GetAs<GameObject>(i);
        if (object->m_alive && object->m_archetype == "Bullet" &&
            std::find(shots.begin(), shots.end(), object->m_self) == shots.end())
          shots.push_back(object->m_self);
      }
      while (shots.size() > kProjectiles)
      {
        if (GameObject *old = space->GetObject(shots.front()))
          old->Destroy();
        shots.pop_front();
      }
      state.ResumeTiming();
    }
    int fired = 0;
    for (Handle player : players)
      if (GameObject *object = space->GetObject(player))
        if (auto *controller = object->GetComponent<PlayerController>(EComponent::PlayerController))
          fired += controller->m_shots;
    state.counters["shots"] = fired;
    state.counters["projectiles"] = static_cast<double>(shots.size());
    const double frames = static_cast<double>(state.iterations());
    state.counters["logic_ms"] = logicMs / frames;
    state.counters["physics_ms"] = physicsMs / frames;
    state.counters["draw_ms"] = drawMs / frames;
    std::printf("players arena frame (%s): logic %.3f ms, physics %.3f ms, draw submission %.3f ms per frame\n",
                draw ? "drawn" : "not drawn", logicMs / frames, physicsMs / frames, drawMs / frames);
    engine->Shutdown();
    delete engine;
  }
}

// Drawing under software OpenGL costs far more per frame, so fewer frames of it.
BENCHMARK(ArenaFrame)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(ArenaFrame)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
