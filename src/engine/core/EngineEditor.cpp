#include <algorithm>
#include <boost/filesystem.hpp>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "engine/debug/LogQuote.h"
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
      Trace(TRACE_DEBUG, "Prepping PIE mode.");
      // Play destroys every space and brings back only what the snapshots
      // hold, so it starts only when each space has been written.
      if (!engine->WriteSnapshots())
        return;
      engine->m_inPIE = true;
      ObjectSelectedMessage none(nullptr);
      engine->SystemMessage(&none);
      if (g_AntTweak)
        g_AntTweak->MarkAllBarsForRemoval();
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

  bool Engine::WriteSnapshots()
  {
    // Each space comes back from the file named after it: a name that is no
    // plain file name would be written where the reader never looks, and two
    // spaces of one name would share one file.
    std::vector<std::string> names;
    for (GameSpace *space : m_spaces)
    {
      const std::string &name = space->GetName();
      if (!IsSafeSpaceFileName(name))
      {
        Trace(TRACE_ERROR, "Play in editor did not start: the space name %s can't be used as a file name",
              LogQuote(name).c_str());
        return false;
      }
      if (std::find(names.begin(), names.end(), name) != names.end())
      {
        Trace(TRACE_ERROR, "Play in editor did not start: two spaces are named %s", LogQuote(name).c_str());
        return false;
      }
      names.push_back(name);
    }
    // The last play's snapshots go to the backup folder before they are
    // replaced, and leave the folder, so only this play's spaces come back.
    boost::system::error_code error;
    boost::filesystem::create_directories(SNAPSHOT_FOLDER, error);
    for (const std::string &file : SnapshotFiles())
    {
      m_factory.Backup(file);
      boost::filesystem::remove(file, error);
    }
    for (GameSpace *space : m_spaces)
    {
      std::string path = SNAPSHOT_FOLDER + space->GetName() + ".level";
      if (!m_factory.SaveSnapshot(space, path))
      {
        Trace(TRACE_ERROR, "Play in editor did not start: the snapshot %s could not be written", path.c_str());
        return false;
      }
    }
    return true;
  }

  void Engine::StartPIE()
  {
    Trace(TRACE_DEBUG, "Starting PIE mode.");
    m_startPIE = false;
    m_editing = false;
    for (const std::string &file : SnapshotFiles())
      m_factory.LoadSnapshot(file);
  }

  void Engine::ReloadEditor()
  {
    // Play's spaces were queued for removal when it stopped and are gone by
    // now; any left were made by scripts during that removal.
    RemoveEverySpace("as play in the editor stops");
    Trace(TRACE_DEBUG, "Reloading the editor.");
    m_reloadEditor = false;
    CreateEditorBar();
    for (const std::string &file : SnapshotFiles())
    {
      GameSpace *space = m_factory.LoadSnapshot(file);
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
    {
      Trace(TRACE_WARNING, "Space '%s' keeps its name: another space is named '%s'", space->m_name.c_str(),
            name.c_str());
      return false;
    }
    // A space is stored in (and played back from) the file named after it.
    if (!IsSafeSpaceFileName(name))
    {
      Trace(TRACE_WARNING,
            "Space '%s' keeps its name: '%.200s' can't be used as a file name (no folders, no blank at its end)",
            space->m_name.c_str(), name.c_str());
      return false;
    }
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
