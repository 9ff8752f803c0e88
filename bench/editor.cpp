// The editor's frame with the arena level open, as a designer has it: the
// program's editor systems (input, bot, game logic, physics, audio, metrics,
// graphics, the debug display, the tweak module and the gizmo editor) in the
// editor's window, the level opened through "Load Level" (so each space's bar
// lists its objects), the frame-time bars of F3 shown and, in the designer
// case, a platform selected (its bar open, its gizmo and outlines drawn).
//
// Each case reports milliseconds per frame, split into the bars' building (the
// widget pass on the CPU), the bars' drawing (handing their triangles to the
// GPU) and the rest of the graphics system's frame (the level's lit picture and
// the present), with the bars' draw calls, buffer uploads and texture binds.
// The "no bars" case is the same frame with every bar closed and F3 off, run
// in the same process; each case with bars also times the present of one
// picture with its bars and without them, in turns, which is what the bars
// cost the GPU as well. The last case starts the editor on the level, as
// "-editor -level Asteroid" does (paused, its space bars open, as "Load
// Level" leaves it, but entered as a level change). Goal: 20 frames a second or
// more (50 ms).
// Run from the source root under Xvfb (1920x1080x24) with Mesa's software GL
// and SDL's dummy audio driver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "platform/tweak/Tweak.h"
#include "renderer/RenderContext.h"
#include "support/FindByName.h"
#include "systems/anttweak/AntTweakModule.h"
#include "systems/audio/VantorAudio.h"
#include "systems/debug/Debug.h"
#include "systems/editor/EditorBar.h"
#include "systems/editor/GizmoEditor.h"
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
  enum Case
  {
    LEVEL_OPEN = 0,
    OBJECT_SELECTED = 1,
    NO_BARS = 2,
    STARTED_ON_LEVEL = 3,
  };

  void EditorFrame(benchmark::State &state)
  {
    if (!boost::filesystem::exists("content/data/levels/Asteroid.level"))
    {
      state.SkipWithError("run from the source root");
      return;
    }
    const int which = static_cast<int>(state.range(0));
    g_WindowActive = true;
    g_EditorMode = true;
    g_DebugKeys = true;
    // The systems "-editor" adds, in its order. Waiting for the display's
    // refresh would hide the frame's own cost.
    g_VSync = false;
    Engine *engine = new Engine();
    AddSystems(*engine, true);
    auto *debug = static_cast<Debug *>(engine->FindSystem("VantorDebug"));
    engine->MakeWindow(nullptr, 1, false);
    engine->Initialize();
    ResetObjectBarTiling();
    CreateEditorBar();
    Message started(MSG_ENGINE_STARTED);
    engine->SystemMessage(&started);
    engine->Update();
    if (which == STARTED_ON_LEVEL)
    {
      // "-editor -level Asteroid": a level change that opens each space as "Load Level" does.
      engine->ChangeLevel("Asteroid", &OpenLoadedSpaceTweakBar);
      engine->Update();
    }
    else
    {
      // What "Load Level" does with the chosen file.
      engine->m_factory.LoadLevelFile("content/data/levels/Asteroid.level", &OpenLoadedSpaceTweakBar);
      engine->Update();
    }
    GameSpace *space = engine->GetSpace("Asteroid");
    if (!space || !GRAPHICS || !GRAPHICS->GetRenderer() || !g_AntTweak)
    {
      state.SkipWithError("the arena level, the renderer or the bars did not come up");
      engine->Shutdown();
      delete engine;
      g_EditorMode = false;
      return;
    }
    if (which == OBJECT_SELECTED)
    {
      if (GameObject *ledge = TestSupport::FindByName(space, "UpperLedge"))
        SelectObject(ledge);
      else
        state.SkipWithError("the arena has no \"UpperLedge\"");
    }
    if (which == NO_BARS)
      g_AntTweak->MarkAllBarsForRemoval();
    debug->m_showTimings = which != NO_BARS;
    for (int i = 0; i < 10; ++i)
      engine->Update();

    const auto &timings = engine->m_framerate.GetTimings();
    double whole = 0.0, drawing = 0.0, build = 0.0, bars = 0.0;
    double drawCalls = 0.0, uploads = 0.0, binds = 0.0, builds = 0.0, vertices = 0.0;
    for (auto _ : state)
    {
      const auto start = std::chrono::steady_clock::now();
      engine->Update();
      whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      drawing += *timings.at("VantorGraphics");
      const Platform::Tweak::FrameCost cost = Platform::Tweak::LastFrameCost();
      build += cost.m_buildSeconds;
      bars += cost.m_drawSeconds;
      builds += cost.m_builds;
      drawCalls += cost.m_drawCalls;
      uploads += cost.m_bufferUploads;
      binds += cost.m_textureBinds;
      vertices += cost.m_vertices;
    }
    const double frames = static_cast<double>(state.iterations());
    const double frameMs = 1000.0 * whole / frames;
    state.counters["frame_ms"] = frameMs;
    state.counters["fps"] = frameMs > 0.0 ? 1000.0 / frameMs : 0.0;
    state.counters["bars_build_ms"] = 1000.0 * build / frames;
    state.counters["bars_draw_ms"] = 1000.0 * bars / frames;
    // The graphics system's frame holds the bars' building (they are built in
    // its overlay pass) and their drawing (at the present).
    state.counters["level_and_present_ms"] = 1000.0 * (drawing - build - bars) / frames;
    state.counters["other_systems_ms"] = 1000.0 * (whole - drawing) / frames;
    state.counters["bar_builds"] = builds / frames;
    state.counters["bar_draw_calls"] = drawCalls / frames;
    state.counters["bar_uploads"] = uploads / frames;
    state.counters["bar_texture_binds"] = binds / frames;
    state.counters["bar_vertices"] = vertices / frames;
    state.counters["objects"] = static_cast<double>(space->ObjectCount());
    static const char *const names[] = {"level open", "object selected", "no bars", "started on the level"};
    std::printf("editor frame (%s): %.1f ms (%.1f fps): bars built %.2f ms, drawn %.2f ms (%.0f draw calls, %.0f "
                "uploads, %.0f texture binds), level and present %.1f ms\n",
                names[which], frameMs, frameMs > 0.0 ? 1000.0 / frameMs : 0.0, 1000.0 * build / frames,
                1000.0 * bars / frames, drawCalls / frames, uploads / frames, binds / frames,
                1000.0 * (drawing - build - bars) / frames);

    if (which != NO_BARS)
    {
      // The bars alone: the present of the same picture with the bars built
      // and drawn over it, against the present without them, in turns so
      // that the machine's load falls on both alike. The present waits for
      // the rasteriser, so this is what the bars cost the GPU as well.
      DirectVantor::RenderContext *renderer = GRAPHICS->GetRenderer();
      renderer->GetImmediateContext()->Finish();
      double with = 0.0, without = 0.0;
      constexpr int kTurns = 40;
      for (int i = 0; i < kTurns; ++i)
      {
        auto start = std::chrono::steady_clock::now();
        Platform::Tweak::Draw();
        renderer->Present();
        with += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        renderer->Present();
        without += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      }
      state.counters["present_with_bars_ms"] = with / kTurns;
      state.counters["present_without_bars_ms"] = without / kTurns;
      std::printf("  present with the bars %.2f ms, without %.2f ms: the bars cost %.2f ms a picture\n", with / kTurns,
                  without / kTurns, (with - without) / kTurns);
    }

    engine->Shutdown();
    delete engine;
    g_EditorMode = false;
    g_DebugKeys = false;
  }
}

BENCHMARK(EditorFrame)
  ->ArgName("case")
  ->Arg(LEVEL_OPEN)
  ->Arg(OBJECT_SELECTED)
  ->Arg(NO_BARS)
  ->Arg(STARTED_ON_LEVEL)
  ->Iterations(40)
  ->Unit(benchmark::kMillisecond);
