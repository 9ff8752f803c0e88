// One arena frame with the hazards and level events running: a sweep of the
// giant kill box, an asteroid shower and 200 projectiles between walls.
// Reports milliseconds of the logic update and of the physics step per frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "components/combat/Bullet_Default.h"
#include "components/combat/GiantKillBox.h"
#include "components/combat/LevelEvent.h"
#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "engine/factory/ComponentCreator.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/physics/VantorPhysics.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  struct Arena
  {
    Arena()
    {
      engine = new Engine();
      physics = new VantorPhysics();
      engine->AddSystem(physics);
      physics->Initialize();
      logic = new GameLogic();
      engine->AddSystem(logic);
      Define("Shot", {{EComponent::CircleCollider, 4.0f}}, {EComponent::Bullet_Default});
      Define("Wall", {{EComponent::BoxCollider, 60.0f}}, {}, "Static");
      Define("Asteroid", {{EComponent::CircleCollider, 20.0f}}, {EComponent::Asteroid});
      Define("red_circle_warning", {}, {});
      Define("explosion", {}, {EComponent::Explosion});
      Define("GrinderBig", {{EComponent::BoxCollider, 60.0f}}, {EComponent::Grinder}, "Static");
      Define("KillBoxBig", {{EComponent::BoxCollider, 40.0f}}, {EComponent::GiantKillBox}, "Static");
      space = engine->CreateSpace("arena");
      space->m_started = true;
      level = space->CreateEmptyObject()->m_self;
      Transform *anchor = static_cast<Transform *>(space->CreateComponent(EComponent::Transform));
      space->GetObject(level)->AddComponent(anchor);
      space->GetObject(level)->Initialize();
      for (int i = 0; i < 8; ++i)
        Place("Wall", Vec3(-840.0f + 240.0f * i, -500.0f, 0.0f));
    }
    ~Arena()
    {
      delete shower;
      engine->Shutdown();
      delete engine;
    }

    struct Body
    {
      EComponent type;
      float size;
    };
    void Define(const char *name, std::initializer_list<Body> bodies, std::initializer_list<EComponent> parts,
                const char *material = "Wood")
    {
      Archetype &archetype = engine->m_factory.CacheArchetype(name);
      archetype.m_name = name;
      archetype.m_archetype = name;
      auto add = [&](EComponent type) -> GameComponent * {
        ComponentCreator *creator = engine->m_factory.GetCreator(static_cast<int>(type));
        GameComponent *made = creator ? creator->New() : nullptr;
        archetype.m_components[static_cast<int>(type)] = made;
        return made;
      };
      add(EComponent::Transform);
      for (const Body &body : bodies)
        if (auto *collider = static_cast<RigidBody *>(add(body.type)))
        {
          collider->m_width = body.size;
          collider->m_height = body.size;
          collider->m_materialName = material;
          collider->m_hasCollisionCallback = true;
        }
      for (EComponent part : parts)
        add(part);
    }
    Handle Place(const char *name, const Vec3 &at)
    {
      GameObject *object = space->CreateObject(name);
      if (!object)
        return Handle::null;
      Handle self = object->m_self;
      if (Transform *transform = object->GetComponent<Transform>(EComponent::Transform))
        transform->SetTranslation(at);
      return self;
    }
    // Keeps 200 projectiles in the air.
    void Refill()
    {
      int missing = 200 - static_cast<int>(space->GetComponentPool(EComponent::Bullet_Default)->Count());
      for (int i = 0; i < missing; ++i)
      {
        Handle shot = Place("Shot", Vec3(-900.0f + static_cast<float>((serial * 37) % 1800), 300.0f, 0.0f));
        ++serial;
        if (GameObject *object = space->GetObject(shot))
          if (auto *body = object->GetComponent<RigidBody>(EComponent::CircleCollider))
          {
            body->SetGravityOff();
            body->SetVelocity(Vec3(static_cast<float>((serial % 7) - 3) * 60.0f, -900.0f, 0.0f));
          }
      }
    }
    void KeepHazardsRunning()
    {
      if (!shower)
      {
        shower = new LEAsteroids();
        shower->Start(space->GetObject(level)->GetComponentOfType(EComponent::Transform));
      }
      if (space->GetComponentPool(EComponent::GiantKillBox)->Count() == 0)
      {
        Handle box = Place("KillBoxBig", Vec3(-1000.0f, 0.0f, 1.0f));
        if (GameObject *object = space->GetObject(box))
          object->GetComponent<GiantKillBox>(EComponent::GiantKillBox)->m_movingLeft = false;
      }
    }

    Engine *engine;
    VantorPhysics *physics;
    GameLogic *logic;
    GameSpace *space;
    Handle level;
    LEAsteroids *shower = nullptr;
    int serial = 0;
  };

  void ArenaFrame(benchmark::State &state)
  {
    Arena arena;
    const float dt = 1.0f / 60.0f;
    double logicSeconds = 0.0;
    double physicsSeconds = 0.0;
    for (auto _ : state)
    {
      arena.Refill();
      arena.KeepHazardsRunning();
      auto start = std::chrono::steady_clock::now();
      arena.shower->Update(dt);
      arena.logic->Update(dt);
      auto middle = std::chrono::steady_clock::now();
      arena.physics->Update(dt);
      auto end = std::chrono::steady_clock::now();
      logicSeconds += std::chrono::duration<double>(middle - start).count();
      physicsSeconds += std::chrono::duration<double>(end - middle).count();
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["logic_ms"] = logicSeconds * 1000.0 / frames;
    state.counters["physics_ms"] = physicsSeconds * 1000.0 / frames;
    state.counters["objects"] = arena.space->ObjectCount();
  }
}

BENCHMARK(ArenaFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
