// The four-player test arena frame with the hazards and level events running:
// every player firing the Automatic, 200 live projectiles, an asteroid shower
// (its waves keep coming) and the giant kill box sweeping across with its
// nine grinders, all from the shipped archetypes. Game logic, physics and
// draw submission are timed apart (milliseconds per frame, as counters).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>

#include "components/combat/hazards/GiantKillBox.h"
#include "components/combat/events/LevelEvent.h"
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

  int Count(GameSpace *space, EComponent type)
  {
    ObjectPool *pool = space->GetComponentPool(type);
    return pool ? static_cast<int>(pool->Count()) : 0;
  }

  // A kill box sweeping from the left edge, as the level event sends it.
  void SendKillBox(GameSpace *space)
  {
    GameObject *box = space->CreateObject("KillBoxBig");
    if (!box)
      return;
    if (auto *killBox = box->GetComponent<GiantKillBox>(EComponent::GiantKillBox))
      killBox->m_movingLeft = false;
    if (auto *body = box->GetComponent<RigidBody>(EComponent::BoxCollider))
      body->SetCollisionGroup("NonCollide");
    if (auto *transform = box->GetComponent<Transform>(EComponent::Transform))
    {
      transform->SetScale(Vec3(2.0f, 0.5f, 1.0f));
      transform->SetTranslation(Vec3(-1000.0f, 0.0f, 1.0f));
    }
  }

  void HazardFrame(benchmark::State &state)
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
          controller->m_combat.m_spawnInvulnerable = false;
        }

    // The level events start from an object of the arena's space.
    GameObject *anchor = space->CreateEmptyObject();
    GameComponent *anchorTransform = space->CreateComponent(EComponent::Transform);
    Handle anchorSelf = anchor->m_self;
    space->GetObject(anchorSelf)->AddComponent(anchorTransform);
    space->GetObject(anchorSelf)->Initialize();
    auto shower = std::make_unique<LEAsteroids>();
    shower->Start(space->GetObject(anchorSelf)->GetComponentOfType(EComponent::Transform));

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
    int asteroidsSeen = 0, grindersSeen = 0;
    double liveShots = 0;
    for (auto _ : state)
    {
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
      shower->Update(0.0167f);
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
      state.PauseTiming();
      asteroidsSeen = std::max(asteroidsSeen, Count(space, EComponent::Asteroid));
      grindersSeen = std::max(grindersSeen, Count(space, EComponent::Grinder));
      // A new sweep as soon as the last one has left the arena.
      if (Count(space, EComponent::GiantKillBox) == 0)
        SendKillBox(space);
      // Keep 200 live projectiles: the players' new shots replace the oldest.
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
      // Spent projectiles (a hit, a timed-out life) are replaced.
      shots.erase(std::remove_if(shots.begin(), shots.end(),
                                 [&](Handle shot) {
                                   GameObject *object = space->GetObject(shot);
                                   return !object || !object->m_alive;
                                 }),
                  shots.end());
      while (shots.size() < kProjectiles)
        addShot(Vec3(RandomFloat(-800, 800), RandomFloat(-380, 380), 0));
      liveShots += static_cast<double>(shots.size());
      state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["logic_ms"] = logicMs / frames;
    state.counters["physics_ms"] = physicsMs / frames;
    state.counters["draw_ms"] = drawMs / frames;
    state.counters["asteroids"] = asteroidsSeen;
    state.counters["grinders"] = grindersSeen;
    state.counters["projectiles"] = liveShots / frames;
    std::printf("hazard arena frame (%s): logic %.3f ms, physics %.3f ms, logic + physics %.3f ms, draw submission "
                "%.3f ms per frame\n",
                draw ? "drawn" : "not drawn", logicMs / frames, physicsMs / frames, (logicMs + physicsMs) / frames,
                drawMs / frames);
    shower.reset();
    engine->Shutdown();
    delete engine;
  }
}

// Drawing under software OpenGL costs far more per frame, so fewer frames of it.
BENCHMARK(HazardFrame)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(HazardFrame)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
