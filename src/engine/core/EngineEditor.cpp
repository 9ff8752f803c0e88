#include <algorithm>
#include <boost/filesystem.hpp>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "modules/lua/interface/LuaInterface.h"
#include "systems/anttweak/AntTweakModule.h"
#include "systems/editor/EditorBar.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    // The snapshot files in directory order (sorted, so every run restores in one order).
    std::vector<std::string> SnapshotFiles()
    {
      std::vector<std::string> files;
      boost::system::error_code error;
      for (boost::filesystem::directory_iterator it(SNAPSHOT_FOLDER, error), end; !error && it != end;
           it.increment(error))
        if (boost::filesystem::is_regular_file(it->path(), error))
          files.push_back(it->path().generic_string());
      std::sort(files.begin(), files.end());
      return files;
    }
  }

  bool Engine::InPIE() { return g_Engine && g_Engine->m_inPIE; }

  void Engine::SetPIE(bool on)
  {
    Engine *engine = g_Engine;
    if (!engine)
      return;
    if (on)
    {
      engine->m_inPIE = true;
      Trace(TRACE_DEBUG, "Prepping PIE mode.");
      ObjectSelectedMessage none(nullptr);
      engine->SystemMessage(&none);
      if (g_AntTweak)
        g_AntTweak->MarkAllBarsForRemoval();
      // The last play's snapshots go to the backup folder before they are
      // replaced, and leave the folder, so only this play's spaces come back.
      boost::system::error_code error;
      boost::filesystem::create_directories(SNAPSHOT_FOLDER, error);
      for (const std::string &file : SnapshotFiles())
      {
        engine->m_factory.Backup(file);
        boost::filesystem::remove(file, error);
      }
      for (GameSpace *space : engine->m_spaces)
        engine->m_factory.SaveSnapshot(space, SNAPSHOT_FOLDER + space->GetName() + ".level");
      for (GameSpace *space : engine->m_spaces)
        space->Destroy();
      engine->m_startPIE = true;
    }
    else
    {
      engine->m_inPIE = false;
      Trace(TRACE_DEBUG, "PIE mode ended.");
      for (GameSpace *space : engine->m_spaces)
        space->Destroy();
      engine->m_reloadEditor = true;
    }
  }

  void Engine::StartPIE()
  {
    Trace(TRACE_DEBUG, "Starting PIE mode.");
    m_startPIE = false;
    m_editing = false;
    for (const std::string &file : SnapshotFiles())
      m_factory.LoadSpaceFile(file);
  }

  void Engine::ReloadEditor()
  {
    if (!m_spaces.empty())
      return;
    Trace(TRACE_DEBUG, "Reloading the editor.");
    m_reloadEditor = false;
    CreateEditorBar();
    for (const std::string &file : SnapshotFiles())
    {
      GameSpace *space = m_factory.LoadSpaceFile(file);
      if (!space)
        continue;
      space->OpenTweakBar();
      space->SetPaused(true);
    }
    if (GRAPHICS)
      GRAPHICS->ResetActiveCamera();
  }

  bool Engine::RenameSpace(GameSpace *space, const std::string &name)
  {
    if (!space || name.empty() || name == space->m_name)
      return false;
    GameSpace *holder = GetSpace(name.c_str());
    if (holder && holder != space)
      return false;
    auto named = m_spacesByName.find(space->m_name);
    if (named != m_spacesByName.end() && named->second == space)
      m_spacesByName.erase(named);
    LuaInterface::Call(m_luaState, "gamespace.RemoveGameSpace", space->m_name);
    space->m_name = name;
    m_spacesByName[name] = space;
    LuaInterface::Call(m_luaState, "gamespace.AddGameSpace", space->m_name.c_str(), space);
    return true;
  }
}
