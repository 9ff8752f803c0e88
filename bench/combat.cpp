// The four-player test arena frame with the hazards and level events running:
// every player firing the Automatic, 200 live projectiles, an asteroid shower
// (its waves keep coming) and the giant kill box sweeping across with its
// nine grinders, all from the shipped archetypes. Game logic, physics and
// draw submission are timed apart (milliseconds per frame, as counters).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>

#include "FiringArena.h"
#include "components/combat/events/LevelEvent.h"
#include "components/combat/hazards/GiantKillBox.h"
#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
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
    Bench::FiringArena arena(state.range(0) != 0);
    if (!arena.Ready(state))
      return;
    GameSpace *space = arena.Space();

    // The level events start from an object of the arena's space.
    GameObject *anchor = space->CreateEmptyObject();
    GameComponent *anchorTransform = space->CreateComponent(EComponent::Transform);
    Handle anchorSelf = anchor->m_self;
    space->GetObject(anchorSelf)->AddComponent(anchorTransform);
    space->GetObject(anchorSelf)->Initialize();
    auto shower = std::make_unique<LEAsteroids>();
    shower->Start(space->GetObject(anchorSelf)->GetComponentOfType(EComponent::Transform));

    std::deque<Handle> &shots = arena.Shots();
    int asteroidsSeen = 0, grindersSeen = 0;
    double liveShots = 0;
    for (auto _ : state)
    {
      arena.Frame([&] { shower->Update(Bench::FiringArena::kDt); });
      state.PauseTiming();
      asteroidsSeen = std::max(asteroidsSeen, Count(space, EComponent::Asteroid));
      grindersSeen = std::max(grindersSeen, Count(space, EComponent::Grinder));
      // A new sweep as soon as the last one has left the arena.
      if (Count(space, EComponent::GiantKillBox) == 0)
        SendKillBox(space);
      // Keep 200 live projectiles: the players' new shots replace the oldest.
      arena.KeepProjectiles();
      // Spent projectiles (a hit, a timed-out life) are replaced.
      shots.erase(std::remove_if(shots.begin(), shots.end(),
                                 [&](Handle shot) {
                                   GameObject *object = space->GetObject(shot);
                                   return !object || !object->m_alive;
                                 }),
                  shots.end());
      while (shots.size() < Bench::FiringArena::kProjectiles)
        arena.AddShot();
      liveShots += static_cast<double>(shots.size());
      state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    arena.Report(state, frames);
    state.counters["asteroids"] = asteroidsSeen;
    state.counters["grinders"] = grindersSeen;
    state.counters["projectiles"] = liveShots / frames;
    std::printf("hazard arena frame (%s): logic %.3f ms, physics %.3f ms, logic + physics %.3f ms, draw submission "
                "%.3f ms per frame\n",
                arena.Drawn() ? "drawn" : "not drawn", arena.LogicMs(frames), arena.PhysicsMs(frames),
                arena.LogicMs(frames) + arena.PhysicsMs(frames), arena.DrawMs(frames));
    // The shower's objects go before the engine does.
    shower.reset();
  }
}

// Drawing under software OpenGL costs far more per frame, so fewer frames of it.
BENCHMARK(HazardFrame)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(HazardFrame)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
