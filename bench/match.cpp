// One frame of a full arena round: the shipped "Asteroid" level in the middle
// of a free-for-all round with four robots on the platforms, pickups dropping
// every three seconds and coins spilling, reported per system as the frame
// controller times them: logic (GameLogic), physics (VantorPhysics) and draw
// submission (VantorGraphics). Goal: logic + physics under 2 ms a frame.
// Runs from the source root (it reads the shipped content) on a display,
// Xvfb with Mesa's software OpenGL in CI-like machines.
#include <benchmark/benchmark.h>

#include "components/match/round/Level1_Logic.h"
#include "components/match/round/RoundController.h"
#include "components/physics/BoxCollider.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "support/FindByName.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <boost/filesystem.hpp>

using namespace Framework;

namespace
{
  // Robots as the physics sees them: a box with a transform, one per player
  // archetype, for a level whose player archetypes are not in this content.
  void CacheRobot(Engine &engine, GameSpace *scratch, const char *name)
  {
    if (boost::filesystem::exists(std::string("content/data/archetypes/") + name + ".arche"))
      return;
    GameObject *robot = scratch->CreateEmptyObject();
    Handle self = robot->m_self;
    robot->AddComponent(scratch->CreateComponent(EComponent::Transform));
    auto *box = static_cast<BoxCollider *>(scratch->CreateComponent(EComponent::BoxCollider));
    box->m_width = 60.0f;
    box->m_height = 80.0f;
    box->m_materialName = "Wood";
    box->m_CollisionGroup = "Collide";
    scratch->GetObject(self)->AddComponent(box);
    Archetype &archetype = engine.m_factory.CacheArchetype(name);
    archetype.UpdateFromObject(*scratch->GetObject(self));
    archetype.m_name = name;
    archetype.m_archetype = name;
  }

  void ArenaRoundFrame(benchmark::State &state)
  {
    if (!boost::filesystem::exists("content/data/levels/Asteroid.level"))
    {
      state.SkipWithError("run from the source root");
      return;
    }
    g_WindowActive = true;
    Engine *engine = new Engine();
    engine->AddSystem(new GameLogic());
    engine->AddSystem(new VantorPhysics());
    auto *graphics = new VantorGraphics(nullptr);
    // The swap would wait for the display's refresh and hide the submission.
    graphics->m_vsync = false;
    engine->AddSystem(graphics);
    engine->MakeWindow(nullptr, 1, false);
    engine->Initialize();
    GameSpace *scratch = engine->CreateSpace("scratch");
    for (const char *name : {"Player1", "Player2", "Player3", "Player4"})
      CacheRobot(*engine, scratch, name);
    engine->ChangeLevel("Asteroid");
    engine->Update();
    GameSpace *space = engine->GetSpace("Asteroid");
    GameObject *match = space ? TestSupport::FindByName(space, "LevelLogic") : nullptr;
    if (!match)
    {
      state.SkipWithError("the arena level did not load");
      delete engine;
      return;
    }
    // Straight into a free-for-all round, past its countdown, with coins on.
    space->GetHooks().Call(Events::SetMods, GameMod::Coins, GameMod::ExplosiveBullets);
    space->GetHooks().Call(Events::SlotFinished, GameMode::FreeForAll);
    for (int i = 0; i < 60 * 8; ++i)
      engine->Update();

    const auto &timings = engine->m_framerate.GetTimings();
    double logic = 0.0, physics = 0.0, draw = 0.0;
    for (auto _ : state)
    {
      engine->Update();
      logic += *timings.at("GameLogic");
      physics += *timings.at("VantorPhysics");
      draw += *timings.at("VantorGraphics");
      // A round that ran out starts again, so every frame is a round's frame.
      match = TestSupport::FindByName(engine->GetSpace("Asteroid"), "LevelLogic");
      auto *round = match ? match->GetComponent<RoundController>(EComponent::RoundController) : nullptr;
      if (round && round->m_state != RoundController::STATE_IN_ROUND)
        engine->GetSpace("Asteroid")->GetHooks().Call(Events::SlotFinished, GameMode::FreeForAll);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["logic_ms"] = 1000.0 * logic / frames;
    state.counters["physics_ms"] = 1000.0 * physics / frames;
    state.counters["logic_physics_ms"] = 1000.0 * (logic + physics) / frames;
    state.counters["draw_ms"] = 1000.0 * draw / frames;
    state.counters["objects"] = static_cast<double>(engine->GetSpace("Asteroid")->ObjectCount());
    auto *logicComponent = match ? match->GetComponent<Level1_Logic>(EComponent::Level1_Logic) : nullptr;
    int robots = 0;
    for (int i = 0; logicComponent && i < 4; ++i)
      robots += engine->GetSpace("Asteroid")->GetObject(logicComponent->players[i]) != nullptr;
    state.counters["robots"] = robots;
    engine->Shutdown();
    delete engine;
  }
}

BENCHMARK(ArenaRoundFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
