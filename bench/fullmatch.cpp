// One frame of a whole four-bot match in the arena, every system of the game
// running as the program runs them: input, the pad bot on pads 1-3, game logic
// (players, bullets, pickups, hazards, level events, light groups and
// patterns, particles, the heads-up script), physics, audio, statistics,
// graphics at 1920x1080 and the debug display (off). Each system's time is the
// one the frame controller measures for the debug display.
//
// Goals: logic + physics + audio + the rest of the non-drawing systems under
// 4 ms a frame (a quarter of a 60 Hz frame); the whole lit frame at most 0.9
// times LÖVE doing the same work into a canvas and at most as long as LÖVE
// doing it straight onto the window (bench/love drawing a frame recorded here,
// in the same run). LÖVE drawing as many unlit sprites, the first peer, is
// printed beside it, with the frame told as a count of full-screen passes.
// Run from the source root under Xvfb with Mesa's software GL and SDL's dummy
// audio driver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "FramePeer.h"
#include "LovePeer.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/round/RoundController.h"
#include "engine/core/Engine.h"
#include "support/FindByName.h"
#include "systems/audio/VantorAudio.h"
#include "systems/debug/Debug.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/input/InputManager.h"
#include "systems/input/Skynet.h"
#include "systems/metrics/MetricController.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <boost/filesystem.hpp>

using namespace Framework;

namespace
{
  // The systems that do not draw, by the names the frame controller times.
  const char *const kSimulation[] = {"VantorInput", "Skynet",      "GameLogic",
                                     "VantorPhysics", "VantorAudio", "VantorMetrics"};

  RoundController *Round(Engine &engine)
  {
    GameObject *match = TestSupport::FindByName(engine.GetSpace("Asteroid"), "LevelLogic");
    return match ? match->GetComponent<RoundController>(EComponent::RoundController) : nullptr;
  }

  void FullMatchFrame(benchmark::State &state)
  {
    if (!boost::filesystem::exists("content/data/levels/Asteroid.level"))
    {
      state.SkipWithError("run from the source root");
      return;
    }
    g_WindowActive = true;
    // The game's systems; waiting for the display's refresh would hide the
    // frame's own cost.
    g_VSync = false;
    Engine *engine = new Engine();
    AddSystems(*engine, false);
    // Full screen: the picture is the display's size, 1920x1080 under the
    // Xvfb screen the README gives, as large as the peer's window.
    engine->MakeWindow(nullptr, 1, true);
    engine->Initialize();
    engine->ChangeLevel("Asteroid");
    engine->Update();
    GameSpace *space = engine->GetSpace("Asteroid");
    if (!space || !Round(*engine) || !GRAPHICS || !GRAPHICS->GetRenderer())
    {
      state.SkipWithError("the arena level or the renderer did not come up");
      engine->Shutdown();
      delete engine;
      return;
    }
    if (g_Skynet)
      g_Skynet->m_on = 1;
    // Straight into a free-for-all round past its countdown, with coins and
    // explosive bullets on, and eight seconds of play so that pickups, hazards
    // and effects are about.
    space->GetHooks().Call(Events::SetMods, GameMod::Coins, GameMod::ExplosiveBullets);
    space->GetHooks().Call(Events::SlotFinished, GameMode::FreeForAll);
    for (int i = 0; i < 60 * 8; ++i)
      engine->Update();

    const auto &timings = engine->m_framerate.GetTimings();
    double simulation = 0.0, logic = 0.0, physics = 0.0, audio = 0.0, draw = 0.0, whole = 0.0;
    double sprites = 0.0;
    for (auto _ : state)
    {
      const auto start = std::chrono::steady_clock::now();
      engine->Update();
      whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      for (const char *name : kSimulation)
      {
        auto found = timings.find(name);
        if (found != timings.end())
          simulation += *found->second;
      }
      logic += *timings.at("GameLogic");
      physics += *timings.at("VantorPhysics");
      audio += *timings.at("VantorAudio");
      draw += *timings.at("VantorGraphics");
      sprites += GRAPHICS->m_spritesDrawn;
      // A round that ran out starts again, so every frame is a round's frame.
      RoundController *round = Round(*engine);
      if (round && round->m_state != RoundController::STATE_IN_ROUND)
        engine->GetSpace("Asteroid")->GetHooks().Call(Events::SlotFinished, GameMode::FreeForAll);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["logic_ms"] = 1000.0 * logic / frames;
    state.counters["physics_ms"] = 1000.0 * physics / frames;
    state.counters["audio_ms"] = 1000.0 * audio / frames;
    state.counters["simulation_ms"] = 1000.0 * simulation / frames;
    state.counters["draw_ms"] = 1000.0 * draw / frames;
    state.counters["frame_ms"] = 1000.0 * whole / frames;
    state.counters["objects"] = static_cast<double>(engine->GetSpace("Asteroid")->ObjectCount());
    const int drawn = static_cast<int>(sprites / frames + 0.5);
    state.counters["sprites_drawn"] = drawn;
    const double frameMs = 1000.0 * whole / frames;

    // The peer that does the frame's work: this frame's sprites, lights and
    // passes, recorded and drawn by LÖVE.
    const BenchPeer::SameWork peer =
      BenchPeer::LoveSameWork(*GRAPHICS->GetRenderer(), [engine] { engine->Update(); }, "arena-frame");
    const double sameCount = BenchPeer::LoveMilliseconds(drawn > 0 ? drawn : 1);
    const BenchPeer::PassCosts passes = BenchPeer::MeasurePasses(*GRAPHICS->GetRenderer());
    std::printf("arena frame: %.2f ms, %d sprites recorded (%d light sprites, %d point lights, %d lit layers)\n",
                frameMs, peer.recorded, peer.lightSprites, peer.lights, peer.litLayers);
    if (peer.Measured())
    {
      const double onCanvas = peer.canvasMs, onWindow = peer.windowMs;
      state.counters["love_same_work_canvas_ms"] = onCanvas;
      state.counters["love_same_work_window_ms"] = onWindow;
      state.counters["ratio_to_love_canvas"] = frameMs / onCanvas;
      state.counters["ratio_to_love_window"] = frameMs / onWindow;
      std::printf("LÖVE doing the same work: %.2f ms into a canvas (ratio %.2f), %.2f ms onto the window (ratio "
                  "%.2f)\n",
                  onCanvas, frameMs / onCanvas, onWindow, frameMs / onWindow);
    }
    if (sameCount > 0.0)
    {
      state.counters["love_ms_per_frame"] = sameCount;
      state.counters["ratio_to_love"] = frameMs / sameCount;
      std::printf("LÖVE drawing as many unlit sprites (the first peer): %.2f ms (ratio %.2f)\n", sameCount,
                  frameMs / sameCount);
    }
    if (passes.clearMs > 0.0 && passes.texturedMs > 0.0)
    {
      state.counters["clear_pass_ms"] = passes.clearMs;
      state.counters["textured_pass_ms"] = passes.texturedMs;
      std::printf("one full-screen clear %.2f ms, one full-screen textured write %.2f ms: the frame costs %.1f "
                  "textured passes (%.1f clears)\n",
                  passes.clearMs, passes.texturedMs, frameMs / passes.texturedMs, frameMs / passes.clearMs);
    }
    if (g_Skynet)
      g_Skynet->m_on = 0;
    engine->Shutdown();
    delete engine;
  }
}

BENCHMARK(FullMatchFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
