// The real engine as the tests and the benchmarks run it without a player:
// the program's own systems (AddSystems), a window (hidden under Xvfb), and the
// shipped levels' players found by name and armed. It knows nothing of
// GoogleTest, so the benchmarks build it too; a test fixture wraps it with
// what it checks (captured output, the trace log, virtual pads).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "components/combat/players/PlayerController.h"
#include "engine/core/Engine.h"
#include "engine/core/SystemChoice.h"
#include "engine/debug/TraceLog.h"
#include "modules/meta/Handle.h"
#include "support/FindByName.h"
#include "systems/audio/VantorAudio.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/input/InputManager.h"
#include "systems/input/Skynet.h"
#include "systems/metrics/MetricController.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace TestSupport
{
  // Which of the program's systems may be left out (input, game logic,
  // physics, statistics and the debug display always run), and how the
  // engine logs.
  struct HeadlessOptions
  {
    bool m_audio = true;      // sound emitters play through SDL's dummy driver
    bool m_graphics = false;  // the renderer and the drawing components' creators
    bool m_padBot = false;    // the pad bot, off until F8 switches it on
    // Off where a frame is timed: the swap would wait for the display's
    // refresh and hide the submission.
    bool m_vsync = true;
    int m_verbosity = Framework::TRACE_INFO;
    // The engine's log takes the file over and closes it with the engine.
    std::FILE *m_logFile = nullptr;

    // Drawn through the real renderer, with no sound to wait on.
    static HeadlessOptions DrawnSilent()
    {
      HeadlessOptions options = Silent();
      options.m_graphics = true;
      return options;
    }

    // Neither drawn nor heard: logic and physics alone.
    static HeadlessOptions Silent()
    {
      HeadlessOptions options;
      options.m_audio = false;
      return options;
    }

    // A timed frame: sound as in the game, only errors logged, drawn as asked
    // without waiting for the display.
    static HeadlessOptions Timed(bool draw)
    {
      HeadlessOptions options;
      options.m_graphics = draw;
      options.m_vsync = false;
      options.m_verbosity = Framework::TRACE_ERROR;
      return options;
    }
  };

  class HeadlessEngine
  {
  public:
    // The program's systems in its order (AddSystems), less those the
    // options leave out, and the window; Initialize starts them. The
    // statistics file the engine writes as it ends goes to a folder of its
    // own, removed with it, never where the tests run.
    explicit HeadlessEngine(const HeadlessOptions &options = HeadlessOptions())
    {
      Framework::g_WindowActive = true;
      m_engine = new Framework::Engine();
      m_engine->m_traceLog.m_file = options.m_logFile;
      m_engine->m_traceLog.m_verbosity = options.m_verbosity;
      Framework::SystemChoice choice;
      choice.m_padBot = options.m_padBot;
      choice.m_audio = options.m_audio;
      choice.m_graphics = options.m_graphics;
      choice.m_vsync = options.m_vsync;
      Framework::AddSystems(*m_engine, choice);
      m_input = Find<Framework::InputManager>("VantorInput");
      m_padBot = Find<Framework::Skynet>("Skynet");
      m_logic = Find<Framework::GameLogic>("GameLogic");
      m_physics = Find<Framework::VantorPhysics>("VantorPhysics");
      m_audio = Find<Framework::VantorAudio>("VantorAudio");
      m_graphics = Find<Framework::VantorGraphics>("VantorGraphics");
      m_metrics = Find<Framework::MetricController>("VantorMetrics");
      if (m_metrics)
        m_metrics->m_root = MakeStatisticsFolder();
      m_engine->MakeWindow(nullptr, 1, false);
    }

    ~HeadlessEngine()
    {
      if (m_initialized)
        m_engine->Shutdown();
      delete m_engine;
      std::error_code error;
      if (!m_statisticsFolder.empty())
        std::filesystem::remove_all(m_statisticsFolder, error);
    }

    HeadlessEngine(const HeadlessEngine &) = delete;
    HeadlessEngine &operator=(const HeadlessEngine &) = delete;

    // Apart from the constructor, so a test can catch what start-up prints.
    void Initialize()
    {
      m_engine->Initialize();
      m_initialized = true;
    }

    // A level of content/data/levels through the engine's level change,
    // after the one frame that makes its spaces; its space of the same name,
    // or null when the level did not load.
    Framework::GameSpace *LoadLevel(const std::string &name)
    {
      m_engine->ChangeLevel(name.c_str());
      m_engine->Update();
      return m_engine->GetSpace(name.c_str());
    }

    // Players "Player1" up to "Player<count>" of the space, each given the
    // weapon and past its spawn invulnerability, so every measured or
    // checked frame has them fighting. The handles of those found, in order.
    std::vector<Framework::Handle> ArmPlayers(Framework::GameSpace *space, int count, const std::string &weapon)
    {
      std::vector<Framework::Handle> players;
      for (int n = 1; n <= count; ++n)
        if (Framework::GameObject *object = FindByName(space, "Player" + std::to_string(n)))
        {
          players.push_back(object->m_self);
          if (auto *controller = object->GetComponent<Framework::PlayerController>(
                  Framework::EComponent::PlayerController))
          {
            controller->m_combat.GiveWeapon(weapon.c_str());
            controller->m_combat.m_spawnInvulnerable = false;
          }
        }
      return players;
    }

    Framework::Engine *m_engine = nullptr;
    Framework::InputManager *m_input = nullptr;
    Framework::Skynet *m_padBot = nullptr;
    Framework::GameLogic *m_logic = nullptr;
    Framework::VantorPhysics *m_physics = nullptr;
    Framework::VantorAudio *m_audio = nullptr;
    Framework::VantorGraphics *m_graphics = nullptr;
    Framework::MetricController *m_metrics = nullptr;

  private:
    template <typename T> T *Find(const char *name) const
    {
      return dynamic_cast<T *>(m_engine->FindSystem(name));
    }

    std::string MakeStatisticsFolder()
    {
      const char *temporary = std::getenv("TMPDIR");
      std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/quorvik-headless-XXXXXX";
      if (mkdtemp(pattern.data()))
        m_statisticsFolder = pattern;
      else
        std::fprintf(stderr, "HeadlessEngine: no temporary folder for the statistics file\n");
      return m_statisticsFolder.empty() ? std::string("/dev/null") : m_statisticsFolder;
    }

    bool m_initialized = false;
    std::string m_statisticsFolder;
  };
}
