#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/FrameRateLog.h"
#include "engine/core/FramerateController.h"
#include "engine/debug/RepeatReport.h"
#include "engine/debug/RepeatedLines.h"
#include "engine/debug/TraceLog.h"
#include "engine/factory/Factory.h"
#include "engine/window/Window32.h"

struct lua_State;

namespace Framework
{
  class GameSpace;
  class ISystem;
  class Message;

  // Owns the systems and the spaces, runs the frame and applies between frames
  // what was asked for during one (space removal, level changes).
  class Engine
  {
  public:
    // Passes that the removal of every space (at a level change, at quit
    // and when play in the editor stops) makes over spaces its scripts keep
    // making; what is left then goes without calling scripts.
    static constexpr int s_spaceRemovalPasses = 16;
    // Spaces the scripts may make during the removal of every space, and
    // during the removal of the queued spaces at a frame's end, by any route
    // (CreateSpace refuses the rest), however few passes that takes; once
    // they have made them all, the spaces they made go without calling
    // scripts. A handler that makes two spaces per removal would otherwise
    // double them in every pass, or in every frame.
    static constexpr int s_spacesMadeWhileRemoving = 256;

    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    void AddSystem(ISystem *system);
    void Initialize();
    void MainLoop();
    void Update();
    void Shutdown();

    bool IsRunning() const { return m_running; }
    void Quit() { m_running = false; }
    // Asked by long loads between their steps: true once a quit is requested
    // (the queue is looked at no more than every tenth of a second), and the
    // engine is then no longer running.
    bool QuitSeenWhileLoading();

    // The level loads between frames; each of its spaces is handed to the
    // callback as it loads (the editor opens a level paused, with its bars).
    // A second call in one frame replaces the name and the callback; a call
    // while a level loads is kept for after the next frame. A name that is
    // no plain file name is refused with a log line.
    void ChangeLevel(const char *name, Factory::SpaceCallback callback = nullptr);
    // The same for a level whose file the caller has read (Factory::ReadLevel):
    // that text is what loads, so the file is not opened again.
    void ChangeLevel(const char *name, Factory::SpaceCallback callback, std::string text);
    void ApplyLevelChange();

    // Null, with one line per removal, while every space is removed and the
    // scripts have made all the spaces that removal allows.
    GameSpace *CreateSpace(const char *name);
    GameSpace *GetSpace(const char *name);
    // The name itself when no space holds it, else the name with
    // "[nametaken]" appended once, then twice, then the twice-marked name
    // numbered from 2 on ("X[nametaken][nametaken]2", ...). The number
    // goes on from the last one given for the name, so a free name costs a
    // few lookups however many came before; a safe name stays one (its
    // start is cut when the marks would make it too long).
    std::string FreeSpaceName(const std::string &name);
    std::vector<GameSpace *> &GetSpaces() { return m_spaces; }
    std::vector<std::string> &GetComponentList() { return m_componentNames; }
    lua_State *GetLuaState() { return m_luaState; }
    // While one lives, nothing the engine runs reaches the scripts: it holds
    // the scripts' gate, which every call into Lua passes.
    class ScriptsOff
    {
    public:
      explicit ScriptsOff(Engine *engine);
      ~ScriptsOff();
      ScriptsOff(const ScriptsOff &) = delete;
      ScriptsOff &operator=(const ScriptsOff &) = delete;

    private:
      [[maybe_unused]] Engine *m_engine;
    };
    void ClearSpaces();
    void RemoveSpace(GameSpace *space);
    // The spaces destroyed during the frame go, each told to the scripts;
    // what those make meanwhile is bounded as in the removal of every space.
    void RemoveQueuedSpaces();
    // Every space goes, in bounded passes (see s_spaceRemovalPasses); the
    // spaces there when it begins go first, each told to the scripts.
    void RemoveEverySpace(const char *when);

    void SystemMessage(Message *message);
    void MakeWindow(void *instance, int show, bool fullscreen);

    ISystem *FindSystem(const std::string &name);

    // Play-in-editor: requested during a frame, carried out between frames.
    static void SetPIE(bool on);
    static bool InPIE();
    void StartPIE();
    void ReloadEditor();
    // The play-in-editor snapshot of every space; false, with a log line,
    // when one cannot be written (nothing is destroyed then).
    bool WriteSnapshots();
    // Renames a space and re-keys the name map; false (nothing changes, a
    // line is logged) for a name another space holds or that is no plain
    // file name.
    bool RenameSpace(GameSpace *space, const std::string &name);
    const std::vector<ISystem *> &GetSystems() const { return m_systems; }
    // False, with one line per removal, while spaces are removed (every
    // space, or the queued ones at a frame's end) and the scripts have made
    // all the spaces the removal allows: a single handler that makes spaces
    // in a loop is bounded too. Asked by CreateSpace, and before the work a
    // new space needs (a copy's save).
    bool MayMakeSpace();

  private:
    // Takes the space off the list and the name map and frees it; with
    // `scripts` its objects' removal and its own are told to the scripts.
    void DeleteSpace(GameSpace *space, bool scripts);
    void RemoveInBoundedPasses(const char *when);
    void RemoveSpacesWithoutScripts(const char *when);
    // Starts the count of the spaces the scripts make during a removal;
    // without `logRefusal` a refusal writes no line of its own.
    void BeginBoundedRemoval(const char *when, bool logRefusal);
    // False once the scripts have made as many spaces as a removal allows
    // since it began.
    bool MayRunRemovalScripts() const;

  public:
    Factory m_factory;
    FramerateController m_framerate;
    Window32 *m_window;
    TraceLog m_traceLog;
    // What scripts and the game can have written without end is counted here
    // (after the log, which it writes to, and gone before it).
    RepeatedLines m_repeatedLines;
    bool m_editing;
    bool m_editorLight;
    std::string m_levelName;
    Factory::SpaceCallback m_levelCallback;
    // The pending level's text when its file was read before the change.
    std::optional<std::string> m_levelText;
    bool m_levelChange;
    bool m_running;
    std::vector<ISystem *> m_systems;
    std::unordered_map<std::string, GameSpace *> m_spacesByName;
    std::vector<GameSpace *> m_spaces;
    std::vector<GameSpace *> m_spacesToRemove;
    int m_time;
    lua_State *m_luaState;
    std::vector<std::string> m_componentNames;
    bool m_inPIE;
    bool m_reloadEditor;
    bool m_startPIE;
    // The first system pumps the window's messages once it exists; until then the engine does.
    ISystem *m_inputSystem = nullptr;
    std::chrono::steady_clock::time_point m_lastQuitPoll{};
    // Fast-forwarded test runs step the game without drawing every step: while
    // this is false the graphics system sits the update out.
    bool m_drawing = true;
    // The level loaded last (empty before the first) and how many loads there were.
    std::string m_currentLevel;
    int m_levelsEntered = 0;
    // Spaces made since the start, and the tries FreeSpaceName made.
    std::uint64_t m_spacesMade = 0;
    std::uint64_t m_freeNameTries = 0;
    // The next number FreeSpaceName gives a name, by name.
    std::unordered_map<std::string, std::uint64_t> m_nameNumbers;
    // While spaces are removed (every space, or the queued ones at a frame's
    // end): the spaces made when it began, and whether the scripts were
    // told that they may make no more.
    bool m_boundedRemoval = false;
    std::uint64_t m_madeBeforeRemoval = 0;
    const char *m_removalWhen = nullptr;
    bool m_spaceRefusalLogged = false;
    // Frame ends whose removal made all the spaces it allows: a script can
    // breed spaces every frame, and must not write a line each time.
    RepeatReport m_frameEndBreeding;
    // With "-debug", a log line every few seconds of the frame rate and its split.
    FrameRateLog m_frameRateLog;
  };

  extern Engine *g_Engine;
  extern bool g_EditorMode;
  extern bool g_VSync;
  extern bool g_WindowActive;

  Engine *CreateEngine(int argc, char **argv);
  // The systems, in the order every frame runs them (the editor's two last).
  void AddSystems(Engine &engine, bool editor);
  void InitializeEngine();
  int RunProgram(int argc, char **argv);

  // Publishes the game time to scripts.
  int CurTime();
}
