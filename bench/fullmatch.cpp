// One frame of a whole four-bot match in the arena, every system of the game
// running as the program runs them: input, the pad bot on pads 1-3, game logic
// (players, bullets, pickups, hazards, level events, light groups and
// patterns, particles, the heads-up script), physics, audio, statistics,
// graphics at 1920x1080 and the debug display (off). Each system's time is the
// one the frame controller measures for the debug display.
//
// Goal: logic + physics + audio + the rest of the non-drawing systems under
// 4 ms a frame (a quarter of a 60 Hz frame). The lit frames are held against
// LÖVE replaying every one of the timed frames, recorded here, with the passes
// ours made for each (bench/love frame mode, planned by FramePeer.h), in the
// same run: the arena's light patterns redraw a layer's light in some frames
// and keep it in others, so no one frame stands for them. Both sides' drawn
// and cleared pixels over those frames are printed beside the ratio, which is
// labelled the same work only when they agree within 5% and the peer replayed
// as many frames, each once and in order. The peer replays them twice, as
// its users run it and with our heap settings (LovePeer.h), the like-for-like
// one, in an order that turns from one repetition to the next, each run with
// the load read just before it. The frame is also told as a count of full-screen textured
// passes, one pass timed as the frame is.
// Run from the source root under Xvfb with Mesa's software GL and SDL's dummy
// audio driver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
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

  double ThreadMs()
  {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
  }

  // What recording a frame adds to the main thread's time: frames recorded
  // and not, in turn, the main thread's processor time of each (the
  // rasteriser's threads are not the recording's).
  double RecordingMs(Engine &engine, DirectVantor::RenderContext &renderer)
  {
    constexpr int kPairs = 30;
    BenchPeer::FrameRecording recording(renderer);
    double with = 0.0, without = 0.0;
    for (int i = 0; i < 2 * kPairs; ++i)
    {
      const bool record = i % 2 == 0;
      if (record)
        recording.Begin(false);
      const double start = ThreadMs();
      engine.Update();
      (record ? with : without) += ThreadMs() - start;
      if (record)
        recording.End();
    }
    return (with - without) / kPairs;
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
    // The last of them is the frame the peer warms up on, so that the first
    // timed frame's kept lights are the ones it holds.
    DirectVantor::RenderContext &renderer = *GRAPHICS->GetRenderer();
    BenchPeer::FrameRecording recording(renderer);
    for (int i = 0; i < 60 * 8; ++i)
    {
      const bool last = i == 60 * 8 - 1;
      if (last)
        recording.Begin(false);
      engine->Update();
      if (last)
        recording.End();
    }

    // The repetitions of this process, for the order of the peer's runs.
    static int s_turn = 0;
    const int turn = s_turn++;
    const double ourLoad = BenchPeer::OneMinuteLoad();
    const auto &timings = engine->m_framerate.GetTimings();
    double simulation = 0.0, logic = 0.0, physics = 0.0, audio = 0.0, draw = 0.0, whole = 0.0;
    double sprites = 0.0;
    for (auto _ : state)
    {
      recording.Begin(true);
      const auto start = std::chrono::steady_clock::now();
      engine->Update();
      whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      recording.End();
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

    // The peer that does the frames' work: every timed frame's sprites,
    // lights and passes, replayed by LÖVE in order.
    const BenchPeer::SameWork peer = recording.Replay("arena-frames", turn);
    const double recordMs = RecordingMs(*engine, renderer);
    const double passMs = BenchPeer::TexturedPassMs(renderer);
    std::printf("arena frame: %.2f ms (load %.2f before the timed frames, %s after) over %d frames, recording them %.3f ms of it on the main thread; "
                "recorded %d sprites (%d light sprites, %d point lights, %d lit layers, light targets: %d drawn "
                "or kept, %d of them kept from an earlier frame by the plan, %d drawn by ours, %s)\n",
                frameMs, ourLoad, BenchPeer::Load().c_str(), peer.frames, recordMs, peer.recorded, peer.lightSprites,
                peer.lights, peer.litLayers, peer.lightPasses, peer.lightsHeld, peer.lightsDrawn,
                peer.LightsAgree() ? "as the plan" : "NOT AS THE PLAN");
    state.counters["drawn_screens"] = peer.ours.drawn;
    state.counters["cleared_screens"] = peer.ours.cleared;
    state.counters["recording_ms"] = recordMs;
    state.counters["load"] = ourLoad;
    // Both ways the peer's heap is set up, in the order they ran; the
    // counters without a prefix are the like-for-like ones, with our settings.
    for (BenchPeer::PeerHeap heap : BenchPeer::PeerOrder(turn))
    {
      if (!peer.Measured(heap))
        continue;
      const std::string prefix = heap == BenchPeer::PeerHeap::OurSettings ? "" : "default_heap_";
      const BenchPeer::SameWork::PeerRun &run = peer.Peer(heap);
      const double ratio = frameMs / run.ms;
      state.counters[prefix + "love_passes_ms"] = run.ms;
      state.counters[prefix + "love_drawn_screens"] = run.fill.drawn;
      state.counters[prefix + "love_cleared_screens"] = run.fill.cleared;
      state.counters[prefix + "love_load"] = run.load;
      state.counters[prefix + "love_place"] = run.place;
      state.counters[prefix + (peer.Same(heap) ? "ratio_same_work" : "ratio_other_work")] = ratio;
      std::printf("LÖVE %s (%s) replaying our %d frames (%d replayed%s): %.2f ms a frame, ratio %.2f; over those "
                  "frames %s\n",
                  BenchPeer::HeapName(heap), BenchPeer::RunLoad(run.load, run.place).c_str(), peer.frames,
                  run.frames,
                  run.inOrder ? ", in order" : ", NOT IN ORDER",
                  run.ms, ratio, BenchPeer::FillText(peer.ours, run.fill).c_str());
    }
    if (passMs > 0.0)
    {
      state.counters["textured_pass_ms"] = passMs;
      std::printf("one full-screen textured write %.2f ms, timed as the frame is: the frame costs %.1f passes\n",
                  passMs, frameMs / passMs);
    }
    if (g_Skynet)
      g_Skynet->m_on = 0;
    engine->Shutdown();
    delete engine;
  }
}

BENCHMARK(FullMatchFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
