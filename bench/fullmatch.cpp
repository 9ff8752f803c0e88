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
// ours made for each (bench/love, planned by FramePeer.h): the arena's light
// patterns redraw a layer's light in some frames and keep it in others, so no
// one frame stands for them. The timed frames go in blocks: ours plays a
// block, then each peer, a LÖVE process kept for the whole run and waiting in
// between, replays that block's frames, and the ratio is the median of the
// blocks' ratios, with its spread. Timed this way both sides of a ratio meet
// the same moment's load on a shared machine, and both rasterise with the
// same thread count (LP_NUM_THREADS). The peers are LÖVE as its users run it
// and with our heap settings (LovePeer.h), the like-for-like one, in an order
// that turns from block to block. Both sides' drawn and cleared pixels are
// printed beside each block's ratio, which is the same work only when they
// agree within 5% and the peer replayed the block's frames, each once and in
// order. The frame is also told as a count of full-screen textured passes,
// one pass timed as the frame is.
// Run from the source root under Xvfb with Mesa's software GL and SDL's dummy
// audio driver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "BlockRatios.h"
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
  // The timed frames: blocks of the same frames, ours and then the peers'.
  constexpr int kBlocks = 20, kBlockFrames = 30;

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
    // Before our device is made: the peers started later inherit it.
    const std::string threads = BenchPeer::SameRasteriserThreads();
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
    // Started now, so that their start is over before the first block.
    BenchPeer::ServedPeers peers("");
    for (int i = 0; i < 60 * 8; ++i)
    {
      const bool last = i == 60 * 8 - 1;
      if (last)
        recording.Begin(false);
      engine->Update();
      if (last)
        recording.End();
    }

    // The timed frames go in blocks, each timed on ours and then replayed by
    // both peers, so that ours and the peer meet the machine's load of the
    // same moment.
    const boost::filesystem::path folder =
      boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("arena-blocks-%%%%%%");
    boost::system::error_code ignored;
    boost::filesystem::create_directories(folder, ignored);
    const std::string loadBefore = BenchPeer::Load();
    const double oneMinuteBefore = BenchPeer::OneMinuteLoad();
    const auto &timings = engine->m_framerate.GetTimings();
    double simulation = 0.0, logic = 0.0, physics = 0.0, audio = 0.0, draw = 0.0, whole = 0.0;
    double sprites = 0.0;
    BenchPeer::BlockRatios ours;  // each block's milliseconds a frame, over 1
    BenchPeer::BlockRatios ratios[2];
    int sameBlocks[2] = {0, 0}, measuredBlocks[2] = {0, 0};
    BenchPeer::Fill oursFill{0.0, 0.0}, peerFill[2] = {{0.0, 0.0}, {0.0, 0.0}};
    BenchPeer::SameWork held;  // what the blocks held, summed
    held.recorded = 0;
    int frames = 0;
    bool fillKnown = true;
    std::printf("arena: %d blocks of %d frames, each timed on ours, then replayed by LÖVE as its users run it and with "
                "our heap settings, in an order that turns from block to block; rasteriser threads LP_NUM_THREADS=%s "
                "for both; %s before the first block\n",
                kBlocks, kBlockFrames, threads.c_str(), loadBefore.c_str());
    for (auto _ : state)
    {
      for (int block = 0; block < kBlocks; ++block)
      {
        const double blockLoad = BenchPeer::OneMinuteLoad();
        double blockSeconds = 0.0;
        for (int i = 0; i < kBlockFrames; ++i)
        {
          recording.Begin(true);
          const auto start = std::chrono::steady_clock::now();
          engine->Update();
          blockSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
        whole += blockSeconds;
        frames += kBlockFrames;
        const double blockMs = 1000.0 * blockSeconds / kBlockFrames;
        const std::string path = (folder / ("block-" + std::to_string(block) + ".txt")).string();
        BenchPeer::SameWork work = recording.TakeBlock(path);
        if (work.recorded >= 0)
        {
          peers.Load(path);
          if (block == 0)
            peers.Warm(10);
          peers.Run(work, block, kBlockFrames, false);
        }
        boost::filesystem::remove(path, ignored);
        ours.Add(blockMs, 1.0);
        fillKnown = fillKnown && work.ours.Known();
        oursFill.drawn += work.ours.drawn;
        oursFill.cleared += work.ours.cleared;
        held.recorded = work.recorded < 0 || held.recorded < 0 ? -1 : held.recorded + work.recorded;
        held.lightSprites += work.lightSprites;
        held.lights += work.lights;
        held.litLayers += work.litLayers;
        held.lightPasses += work.lightPasses;
        held.lightsHeld += work.lightsHeld;
        held.lightsDrawn += work.lightsDrawn;
        std::printf("block %2d (load %.2f): ours %.2f ms a frame", block + 1, blockLoad, blockMs);
        for (BenchPeer::PeerHeap heap : BenchPeer::PeerOrder(block))
        {
          const int side = heap == BenchPeer::PeerHeap::OurSettings;
          const BenchPeer::SameWork::PeerRun &run = work.Peer(heap);
          if (!work.Measured(heap))
          {
            std::printf("; the peer %s: NOT MEASURED", BenchPeer::HeapName(heap));
            continue;
          }
          ++measuredBlocks[side];
          sameBlocks[side] += work.Same(heap);
          ratios[side].Add(blockMs, run.ms);
          peerFill[side].drawn += run.fill.drawn;
          peerFill[side].cleared += run.fill.cleared;
          std::printf("; the peer %s %.2f ms (ratio %.2f; %d frames replayed%s; %s)", BenchPeer::HeapName(heap), run.ms,
                      blockMs / run.ms, run.frames, run.inOrder ? ", in order" : ", NOT IN ORDER",
                      BenchPeer::FillText(work.ours, run.fill).c_str());
        }
        std::printf("\n");
        std::fflush(stdout);
      }
      state.SetIterationTime(frames ? whole / frames : 0.0);
    }
    boost::filesystem::remove_all(folder, ignored);
    const std::string loadAfter = BenchPeer::Load();
    const int oursThreads = BenchPeer::RunningRasteriserThreads();
    const int peerThreads[2] = {
      BenchPeer::RunningRasteriserThreads(peers.Peer(BenchPeer::PeerHeap::AsLoveUsersRunIt).Pid()),
      BenchPeer::RunningRasteriserThreads(peers.Peer(BenchPeer::PeerHeap::OurSettings).Pid())};
    const double count = frames ? static_cast<double>(frames) : 1.0;
    state.counters["logic_ms"] = 1000.0 * logic / count;
    state.counters["physics_ms"] = 1000.0 * physics / count;
    state.counters["audio_ms"] = 1000.0 * audio / count;
    state.counters["simulation_ms"] = 1000.0 * simulation / count;
    state.counters["draw_ms"] = 1000.0 * draw / count;
    state.counters["frame_ms"] = 1000.0 * whole / count;
    state.counters["objects"] = static_cast<double>(engine->GetSpace("Asteroid")->ObjectCount());
    const int drawn = static_cast<int>(sprites / count + 0.5);
    state.counters["sprites_drawn"] = drawn;
    const double frameMs = 1000.0 * whole / count;
    const double recordMs = RecordingMs(*engine, renderer);
    const double passMs = BenchPeer::TexturedPassMs(renderer);
    if (!fillKnown)
      oursFill = {};
    std::printf("arena frame: %.2f ms over %d frames (blocks %.2f to %.2f ms), recording them %.3f ms of it on the "
                "main thread; recorded %d sprites (%d light sprites, %d point lights, %d lit layers, light targets: %d "
                "drawn or kept, %d of them kept from an earlier frame by the plan, %d drawn by ours, %s)\n",
                frameMs, frames, ours.Lowest(), ours.Highest(), recordMs, held.recorded, held.lightSprites,
                held.lights, held.litLayers, held.lightPasses, held.lightsHeld, held.lightsDrawn,
                held.LightsAgree() ? "as the plan" : "NOT AS THE PLAN");
    std::printf("rasteriser threads (LP_NUM_THREADS=%s): ours %d, LÖVE as its users run it %d, with our heap settings "
                "%d%s\n",
                threads.c_str(), oursThreads, peerThreads[0], peerThreads[1],
                oursThreads == peerThreads[0] && oursThreads == peerThreads[1] ? "" : " (NOT THE SAME)");
    state.counters["drawn_screens"] = oursFill.drawn;
    state.counters["cleared_screens"] = oursFill.cleared;
    state.counters["recording_ms"] = recordMs;
    state.counters["load"] = oneMinuteBefore;
    state.counters["load_after"] = BenchPeer::OneMinuteLoad();
    state.counters["rasteriser_threads"] = oursThreads;
    // The counters without a prefix are the like-for-like ones, with our
    // settings.
    for (BenchPeer::PeerHeap heap : BenchPeer::kPeerHeaps)
    {
      const int side = heap == BenchPeer::PeerHeap::OurSettings;
      if (!measuredBlocks[side])
        continue;
      const std::string prefix = side ? "" : "default_heap_";
      const bool same = sameBlocks[side] == kBlocks;
      const BenchPeer::BlockRatios &r = ratios[side];
      state.counters[prefix + (same ? "ratio_same_work" : "ratio_other_work")] = r.Median();
      state.counters[prefix + "ratio_quarter"] = r.Quantile(0.25);
      state.counters[prefix + "ratio_three_quarters"] = r.Quantile(0.75);
      state.counters[prefix + "love_drawn_screens"] = peerFill[side].drawn;
      state.counters[prefix + "love_cleared_screens"] = peerFill[side].cleared;
      std::printf("arena against LÖVE replaying the frames %s: ratio %s; the same work in %d of %d blocks; over the %d frames %s\n",
                  BenchPeer::HeapName(heap), r.Text().c_str(), sameBlocks[side], kBlocks, frames,
                  BenchPeer::FillText(oursFill, peerFill[side]).c_str());
    }
    std::printf("load: %s before the first block, %s after the last\n", loadBefore.c_str(), loadAfter.c_str());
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

// One iteration, the blocks inside it; its time is ours a frame.
BENCHMARK(FullMatchFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
