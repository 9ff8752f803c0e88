#include "engine/core/Engine.h"

#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "engine/core/ISystem.h"
#include "engine/core/Message.h"
#include "engine/debug/Assert.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "engine/memory/KeepFreedMemory.h"
#include "platform/window/Window.h"
#include "modules/lua/interface/LuaInterface.h"
#include "modules/lua/interface/ScriptGate.h"
#include "modules/lua/interface/SpaceEntries.h"
#include "modules/metatypes/RegisterMetaTypes.h"
#include "systems/input/InputManager.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    constexpr unsigned VK_F5 = 116;
  }

  Engine *g_Engine = nullptr;
  bool g_EditorMode = false;
  bool g_VSync = true;
  bool g_WindowActive = true;

  Engine::Engine()
    : m_window(nullptr),
      m_editing(false),
      m_editorLight(true),
      m_levelChange(false),
      m_running(true),
      m_time(0),
      m_luaState(nullptr),
      m_inPIE(false),
      m_reloadEditor(false),
      m_startPIE(false)
  {
    NoteEngineMade();
    RegisterMetaTypes();
    m_window = new Window32();
    g_Engine = this;
  }

  Engine::~Engine()
  {
    g_Engine = nullptr;
    for (ISystem *system : m_systems)
      delete system;
    m_systems.clear();
    m_spaces.clear();
    m_spacesToRemove.clear();
    m_spacesByName.clear();
    delete m_window;
    m_window = nullptr;
  }

  void Engine::AddSystem(ISystem *system)
  {
    if (!system)
      return;
    m_systems.push_back(system);
    system->RegisterComponents();
  }

  void Engine::Initialize()
  {
    m_luaState = LuaInterface::CreateState();
    LuaInterface::CallFunction(m_luaState, "PostInit");
    for (ISystem *system : m_systems)
      system->Initialize();
    m_framerate.InitTiming(m_systems);
  }

  void Engine::MainLoop()
  {
    if (!m_framerate.ShouldUpdate())
      return;
    Update();
    if (!g_WindowActive)
      m_framerate.FrameLimit();
  }

  void Engine::Update()
  {
    if (!m_inputSystem && m_window)
      m_window->PumpMessages();

    if (!g_WindowActive)
    {
      if (m_inputSystem)
        m_inputSystem->Update(0.0f);
      return;
    }

    m_time += static_cast<int>(m_framerate.GetDt() * 1000.0f);

    for (GameSpace *space : m_spaces)
      space->m_started = true;

    bool drew = false;
    for (size_t i = 0; i < m_systems.size(); ++i)
    {
      ISystem *system = m_systems[i];
      const std::string name = system->GetName();
      const bool draws = name == "VantorGraphics";
      if (!m_drawing && draws)
        continue;
      m_framerate.StartTiming();
      system->Update(m_framerate.GetDt());
      double seconds = m_framerate.EndTiming(name.c_str());
      m_frameRateLog.AddSystem(i, name, seconds, draws);
      drew = drew || draws;
    }
    if (drew)
      m_frameRateLog.EndPicture();

    RemoveQueuedSpaces();
    if (m_levelChange)
      ApplyLevelChange();
    if (m_startPIE)
      StartPIE();
    if (m_reloadEditor)
      ReloadEditor();
    if ((m_editing || m_inPIE) && Keyboard::IsPressed(VK_F5))
      SetPIE(!InPIE());
    m_repeatedLines.EndFrame();
  }

  void Engine::ChangeLevel(const char *name, Factory::SpaceCallback callback)
  {
    // A level is named, not placed: its name never leads out of the levels folder.
    std::string level = name ? name : "";
    if (ContentPath(ContentKind::Level, level, "The level is not loaded").empty())
      return;
    m_levelName = std::move(level);
    m_levelCallback = std::move(callback);
    m_levelText.reset();
    m_levelChange = true;
  }

  void Engine::ChangeLevel(const char *name, Factory::SpaceCallback callback, std::string text)
  {
    ChangeLevel(name, std::move(callback));
    if (m_levelChange && m_levelName == (name ? name : ""))
      m_levelText = std::move(text);
  }

  void Engine::ApplyLevelChange()
  {
    // The level's file is found before anything goes: a level that cannot
    // be read leaves the game as it is instead of without a space to show.
    // It is read once, here: what is loaded below is what was judged.
    std::string text;
    std::string why;
    bool read = true;
    if (m_levelText)
      text = std::move(*m_levelText);
    else
      read = m_factory.ReadLevel(m_levelName, text, &why);
    m_levelText.reset();
    if (!read)
    {
      Trace(TRACE_ERROR, "The level is not loaded: %s", why.c_str());
      m_levelName.clear();
      m_levelCallback = nullptr;
      m_levelChange = false;
      return;
    }
    if (!m_spaces.empty())
      RemoveEverySpace("at a level change");
    if (ISystem *audio = FindSystem("VantorAudio"))
      audio->Update(0.0f);
    // The request is taken before the load: one that the load's scripts make
    // (a handler of a new space) is kept and applied after the next frame.
    const std::string level = std::move(m_levelName);
    m_levelName.clear();
    m_levelChange = false;
    const Factory::SpaceCallback callback = std::move(m_levelCallback);
    m_levelCallback = nullptr;
    m_factory.LoadLevelText(ContentPath(ContentKind::Level, level, "The level is not loaded"), text, callback);
    // A quit seen while loading ends the program here: the half-loaded
    // level is never entered, so nothing of it runs a frame or starts.
    if (!m_running)
    {
      Trace(TRACE_DEBUG, "Level %s not entered: the program ends", LogText(level).c_str());
      m_levelName.clear();
      m_levelChange = false;
      return;
    }
    m_currentLevel = level;
    ++m_levelsEntered;
    Trace(TRACE_DEBUG, "Level %s entered", LogText(m_currentLevel).c_str());
  }

  GameSpace *Engine::CreateSpace(const char *name)
  {
    // Every space is made here, whatever route a script takes (a new space,
    // a copy, a space file loaded), so one count holds them all.
    if (!MayMakeSpace())
      return nullptr;
    GameSpace *space = new GameSpace();
    space->m_name = name ? name : "";
    m_spacesByName[space->m_name] = space;
    m_spaces.push_back(space);
    ++m_spacesMade;
    LuaInterface::Call(GetLuaState(), "gamespace.AddGameSpace", space->m_name.c_str(), space);
    return space;
  }

  GameSpace *Engine::GetSpace(const char *name)
  {
    auto found = m_spacesByName.find(name ? name : "");
    return found == m_spacesByName.end() ? nullptr : found->second;
  }

  std::string Engine::FreeSpaceName(const std::string &name)
  {
    const auto taken = [this](const std::string &candidate) {
      ++m_freeNameTries;
      return GetSpace(candidate.c_str()) != nullptr;
    };
    if (!taken(name))
      return name;
    // A name that can be a file's stays one with its marks, within the
    // longest such name: its start gives way to the marks.
    const auto marked = [&name](const std::string &marks) {
      if (IsContentName(name) && name.size() + marks.size() > CONTENT_NAME_LIMIT)
        return name.substr(0, CONTENT_NAME_LIMIT - marks.size()) + marks;
      return name + marks;
    };
    const std::string once = "[nametaken]";
    const std::string twice = once + once;
    for (const std::string &marks : {once, twice})
    {
      std::string candidate = marked(marks);
      if (!taken(candidate))
        return candidate;
    }
    std::uint64_t &next = m_nameNumbers[name];
    if (next < 2)
      next = 2;
    for (;; ++next)
    {
      std::string candidate = marked(twice + std::to_string(next));
      if (!taken(candidate))
      {
        ++next;
        return candidate;
      }
    }
  }

  void Engine::ClearSpaces()
  {
    for (GameSpace *space : m_spaces)
      space->Destroy();
  }

  void Engine::RemoveSpace(GameSpace *space) { DeleteSpace(space, true); }

  void Engine::DeleteSpace(GameSpace *space, bool scripts)
  {
    if (!space)
      return;
    // A newer space may have taken the name; only this space's entry goes.
    auto named = m_spacesByName.find(space->m_name);
    if (named != m_spacesByName.end() && named->second == space)
      m_spacesByName.erase(named);
    for (size_t i = 0; i < m_spaces.size(); ++i)
    {
      if (m_spaces[i] == space)
      {
        m_spaces[i] = m_spaces.back();
        m_spaces.pop_back();
        break;
      }
    }
    space->m_clearing = true;
    if (scripts)
    {
      space->Cleanup();
      LuaInterface::Call(GetLuaState(), "gamespace.RemoveGameSpace", space->m_name);
    }
    else
    {
      space->RemoveObjectsWithoutScripts();
      // The scripts would have dropped the space from their tables when told;
      // untold, they would go on finding it (and drawing it, or acting on
      // it). Another space that holds the name now keeps its entries.
      if (!GetSpace(space->m_name.c_str()))
        LuaInterface::ForgetSpace(m_luaState, space->m_name);
    }
    delete space;
  }

  void Engine::RemoveQueuedSpaces()
  {
    // Removal runs scripts, which may queue more spaces: those stay queued
    // for the next call, and the queue is never read while it changes.
    // What the scripts make meanwhile is held by the count of the removal of
    // every space: a handler that makes two spaces for each one removed and
    // removes them would otherwise double them every frame. Once they have
    // made all it allows, what they queued goes now without them, so the
    // next frame starts without the breed and may make spaces again.
    if (m_spacesToRemove.empty())
      return;
    std::vector<GameSpace *> queued;
    queued.swap(m_spacesToRemove);
    BeginBoundedRemoval("at the frame's end", false);
    for (GameSpace *space : queued)
      RemoveSpace(space);
    const bool bred = !MayRunRemovalScripts();
    m_boundedRemoval = false;
    if (!bred)
      return;
    if (m_frameEndBreeding.Take())
      Trace(TRACE_ERROR,
            "The scripts made %d spaces while spaces were removed at the frame's end, all that a removal allows; no "
            "more were made, and the %zu they queued go without calling them",
            s_spacesMadeWhileRemoving, m_spacesToRemove.size());
    ScriptsOff off(this);
    queued.clear();
    queued.swap(m_spacesToRemove);
    for (GameSpace *space : queued)
      DeleteSpace(space, false);
  }

  void Engine::BeginBoundedRemoval(const char *when, bool logRefusal)
  {
    m_boundedRemoval = true;
    m_removalWhen = when;
    m_madeBeforeRemoval = m_spacesMade;
    m_spaceRefusalLogged = !logRefusal;
  }

  void Engine::RemoveEverySpace(const char *when)
  {
    // Scripts hearing of a removal may make new spaces, which the next pass
    // takes. The passes are bounded, and so are the spaces the scripts may
    // make meanwhile: however many each removal makes, the level changes,
    // the editor comes back and a quit ends after a bounded amount of work.
    m_frameEndBreeding.Summarize(TRACE_ERROR, "Frame ends whose removal made all the spaces it allows");
    m_repeatedLines.SummarizeAll();
    BeginBoundedRemoval(when, true);
    RemoveInBoundedPasses(when);
    m_boundedRemoval = false;
  }

  void Engine::RemoveInBoundedPasses(const char *when)
  {
    for (int pass = 0; !m_spaces.empty() && pass < s_spaceRemovalPasses; ++pass)
    {
      ClearSpaces();
      std::vector<GameSpace *> queued;
      queued.swap(m_spacesToRemove);
      for (GameSpace *space : queued)
      {
        // The spaces there when the removal began (the first pass) all go
        // told to the scripts: what the scripts make meanwhile is bounded
        // where it is made, so this is bounded work, and the level being
        // left is never one that goes untold because its handlers made spaces.
        if (pass > 0 && !MayRunRemovalScripts())
        {
          RemoveSpacesWithoutScripts(when);
          return;
        }
        RemoveSpace(space);
      }
    }
    if (!m_spaces.empty())
      RemoveSpacesWithoutScripts(when);
  }

  bool Engine::MayRunRemovalScripts() const
  {
    return m_spacesMade - m_madeBeforeRemoval < static_cast<std::uint64_t>(s_spacesMadeWhileRemoving);
  }

  bool Engine::MayMakeSpace()
  {
    if (!m_boundedRemoval || MayRunRemovalScripts())
      return true;
    if (!m_spaceRefusalLogged)
      Trace(TRACE_ERROR, "No space is made: the scripts have made %d while every space is removed %s",
            s_spacesMadeWhileRemoving, m_removalWhen ? m_removalWhen : "");
    m_spaceRefusalLogged = true;
    return false;
  }

  void Engine::RemoveSpacesWithoutScripts(const char *when)
  {
    Trace(TRACE_ERROR, "The scripts keep making spaces while spaces are removed %s; the %zu left are removed without them",
          when, m_spaces.size());
    // Every queued space is in the list and goes now. The components' Remove
    // still runs (bodies leave the physics world, sounds stop); nothing
    // reaches the scripts, so nothing can add a space meanwhile.
    ScriptsOff off(this);
    m_spacesToRemove.clear();
    while (!m_spaces.empty())
    {
      GameSpace *space = m_spaces.front();
      m_spaces.erase(m_spaces.begin());
      DeleteSpace(space, false);
    }
  }

  Engine::ScriptsOff::ScriptsOff(Engine *engine) : m_engine(engine) { LuaInterface::HoldScripts(); }

  Engine::ScriptsOff::~ScriptsOff() { LuaInterface::ReleaseScripts(); }

  void Engine::Shutdown()
  {
    RemoveEverySpace("at quit");
    m_spacesToRemove.clear();
    for (ISystem *system : m_systems)
      system->Shutdown();
    LuaInterface::CloseState(m_luaState);
    m_luaState = nullptr;
    // Closing the state runs the scripts' finalizers, whose errors count too.
    m_repeatedLines.SummarizeAll();
  }

  void Engine::SystemMessage(Message *message)
  {
    for (ISystem *system : m_systems)
      system->ReceiveMessage(message);
  }

  void Engine::MakeWindow(void * /*instance*/, int /*show*/, bool fullscreen)
  {
    if (m_window)
      m_window->Create(fullscreen);
  }

  ISystem *Engine::FindSystem(const std::string &name)
  {
    for (ISystem *system : m_systems)
      if (system->GetName() == name)
        return system;
    return nullptr;
  }

  bool Engine::QuitSeenWhileLoading()
  {
    if (!m_running)
      return true;
    auto now = std::chrono::steady_clock::now();
    if (now - m_lastQuitPoll < std::chrono::milliseconds(100))
      return false;
    m_lastQuitPoll = now;
    if (Platform::QuitRequested())
    {
      Trace(TRACE_WARNING, "Quit requested while loading; the load stops");
      Quit();
    }
    return !m_running;
  }

  int CurTime() { return g_Engine ? g_Engine->m_time : 0; }
}
