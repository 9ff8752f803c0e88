#include <csignal>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "engine/core/Engine.h"
#include "engine/core/ISystem.h"
#include "engine/core/SystemChoice.h"
#include "engine/core/Message.h"
#include "engine/core/ProgramOptions.h"
#include "engine/core/TestRun.h"
#include "engine/debug/Assert.h"
#include "engine/debug/LogQuote.h"
#include "engine/memory/KeepFreedMemory.h"
#include "modules/lua/interface/LuaInterface.h"
#include "platform/signal/Termination.h"
#include "systems/input/InputManager.h"
#include "systems/input/Skynet.h"
#include "systems/audio/VantorAudio.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/physics/VantorPhysics.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/debug/Debug.h"
#include "systems/metrics/MetricController.h"
#include "systems/anttweak/AntTweakModule.h"
#include "systems/editor/EditorBar.h"
#include "systems/editor/GizmoEditor.h"

namespace Framework
{
  namespace
  {
    // "-arena" starts a match in the arena straight away, with the pad bot
    // playing the pads nobody holds, until the lobby leads there.
    bool g_StartInArena = false;
    // "-testarena" starts in the players' test arena: four robots on pads,
    // the keyboard (pad 0 without a pad) or the pad bot (F8).
    bool g_StartInTestArena = false;

    // Every path the program reads and writes is relative to the folder it
    // starts in. Started anywhere else, it would open a black window whose
    // scripts fail every step, and leave its statistics and screenshots
    // folders there: it says where it must start instead, before it makes
    // anything.
    bool StartsBesideContent()
    {
      struct stat status;
      const char *script = LuaInterface::InterfaceScript();
      if (stat("content", &status) == 0 && S_ISDIR(status.st_mode) && stat(script, &status) == 0 &&
          S_ISREG(status.st_mode))
        return true;
      Trace(TRACE_ERROR, "quorvik must be started from the folder that holds content/ (as run.sh does): no %s here",
            script);
      return false;
    }

    // The systems, in the order every frame runs them. Each joins its slot here
    // as it is built: input, bot, game logic, physics, audio, metrics, graphics,
    // debug display, then in the editor the tweak module and the gizmo editor.
  }

  void AddSystems(Engine &engine, const SystemChoice &choice)
  {
    engine.AddSystem(new InputManager());
    if (choice.m_padBot)
      engine.AddSystem(new Skynet(0));
    engine.AddSystem(new GameLogic());
    engine.AddSystem(new VantorPhysics());
    if (choice.m_audio)
      engine.AddSystem(new VantorAudio());
    engine.AddSystem(new MetricController());
    if (choice.m_graphics)
    {
      VantorGraphics *graphics = new VantorGraphics(nullptr);
      graphics->m_vsync = choice.m_vsync;
      engine.AddSystem(graphics);
    }
    engine.AddSystem(new Debug());
    if (choice.m_editor)
    {
      engine.AddSystem(new AntTweakModule());
      engine.AddSystem(new GizmoEditor());
    }
  }

  void AddSystems(Engine &engine, bool editor)
  {
    SystemChoice choice;
    choice.m_editor = editor;
    choice.m_vsync = g_VSync;
    AddSystems(engine, choice);
  }

  Engine *CreateEngine(int argc, char **argv)
  {
    Engine *engine = new Engine();
    // The test options (fast-forward, input script, screenshots, start level)
    // are read with the others.
    const ProgramOptions options = ReadProgramOptions(argc, argv);
    if (options.m_editor)
      g_EditorMode = true;
    if (options.m_debug)
    {
      g_DebugKeys = true;
      engine->m_frameRateLog.m_enabled = true;
    }
    if (options.m_console)
      OpenConsole();
    if (options.m_noVSync)
      g_VSync = false;
    if (options.m_arena)
      g_StartInArena = true;
    if (options.m_testArena)
      g_StartInTestArena = true;
    // The editor always has the debug display's keys.
    if (g_EditorMode)
      g_DebugKeys = true;
    AddSystems(*engine, g_EditorMode);
    engine->MakeWindow(nullptr, 1, !g_EditorMode);
    return engine;
  }

  void InitializeEngine()
  {
    g_Engine->Initialize();
    if (g_EditorMode)
      CreateEditorBar();
    Message started(MSG_ENGINE_STARTED);
    g_Engine->SystemMessage(&started);
    // The graphics system shows the window when the engine starts; without it
    // the window must still appear, or it could never be closed.
    if (!g_Engine->FindSystem("VantorGraphics"))
      if (Platform::Window *window = g_Engine->m_window->GetHandle())
        window->Show();
    // A start level opens in the editor as "Load Level" opens one: paused,
    // each space with its bar; the game enters it as it enters any level.
    // A start level is a plain name, as every level name is; any other
    // starts the program as if none was given.
    // A start level without a file starts the program as if none was given.
    // Read here, once: the level change loads this text.
    const std::string &startLevel = GetTestOptions().m_startLevel;
    std::string startText;
    std::string why;
    const bool startFound = !startLevel.empty() && Factory::ReadLevel(startLevel, startText, &why);
    if (!startLevel.empty() && !startFound)
      Trace(TRACE_ERROR, "-level is ignored: %s", why.c_str());
    if (startFound)
      g_Engine->ChangeLevel(startLevel.c_str(), g_EditorMode ? Factory::SpaceCallback(&OpenLoadedSpaceTweakBar) : nullptr,
                            std::move(startText));
    else if (!g_EditorMode && g_StartInArena)
    {
      g_Engine->ChangeLevel("Asteroid");
      if (g_Skynet)
        g_Skynet->m_on = 1;
    }
    else if (!g_EditorMode && g_StartInTestArena)
      g_Engine->ChangeLevel("TestArena");
    else if (!g_EditorMode)
      g_Engine->ChangeLevel("Intro");
  }

  int RunProgram(int argc, char **argv)
  {
    // The log goes to standard output; when its reader goes away (a pipe
    // into `head`) a write must fail quietly instead of ending the game.
    std::signal(SIGPIPE, SIG_IGN);
    if (!StartsBesideContent())
      return 1;
    // A termination request ends the program through the same shutdown as a
    // closed window, even while a script never returns.
    Platform::CatchTermination();
    LogFreedMemorySettings();
    Engine *engine = CreateEngine(argc, argv);
    InitializeEngine();
    if (StartTestRun())
    {
      while (g_Engine->IsRunning())
        RunTestFrame();
      EndTestRun();
    }
    else
      while (g_Engine->IsRunning())
        g_Engine->MainLoop();
    g_Engine->Shutdown();
    // A run that was asked to end tells it got through its shutdown.
    Trace(TRACE_DEBUG, "Shut down%s", Platform::TerminationRequested() ? " at the termination request" : "");
    delete engine;
    Platform::ShutdownVideo();
    Platform::EndTerminationGrace();
    return 0;
  }
}
