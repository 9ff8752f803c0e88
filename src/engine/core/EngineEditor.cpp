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
    // The names of the snapshots, sorted, so every run restores in one
    // order. A snapshot is a file named after its space with the snapshot
    // extension; the factory finds its path (and refuses a name that can be
    // no file's), so nothing else in the folder is taken for one.
    std::vector<std::string> SnapshotNames()
    {
      std::vector<std::string> names;
      const std::string extension = SNAPSHOT_EXTENSION;
      boost::system::error_code error;
      for (boost::filesystem::directory_iterator it(SNAPSHOT_FOLDER, error), end; !error && it != end;
           it.increment(error))
      {
        const std::string file = it->path().filename().string();
        boost::system::error_code kind;
        if (file.size() > extension.size() &&
            file.compare(file.size() - extension.size(), std::string::npos, extension) == 0 &&
            boost::filesystem::is_regular_file(it->path(), kind))
          names.push_back(file.substr(0, file.size() - extension.size()));
      }
      std::sort(names.begin(), names.end());
      return names;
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
      if (ContentPath(ContentKind::Snapshot, name, "Play in editor did not start").empty())
        return false;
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
    for (const std::string &name : SnapshotNames())
    {
      const std::string file = ContentPath(ContentKind::Snapshot, name, "An old snapshot is left in place");
      if (file.empty())
        continue;
      m_factory.Backup(file);
      boost::filesystem::remove(file, error);
    }
    for (GameSpace *space : m_spaces)
    {
      if (!m_factory.SaveSnapshot(space))
      {
        Trace(TRACE_ERROR, "Play in editor did not start: the snapshot %s could not be written",
              LogText(ContentPath(ContentKind::Snapshot, space->GetName(), nullptr)).c_str());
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
    for (const std::string &name : SnapshotNames())
      m_factory.LoadSnapshot(name);
  }

  void Engine::ReloadEditor()
  {
    // Play's spaces were queued for removal when it stopped and are gone by
    // now; any left were made by scripts during that removal.
    RemoveEverySpace("as play in the editor stops");
    Trace(TRACE_DEBUG, "Reloading the editor.");
    m_reloadEditor = false;
    CreateEditorBar();
    for (const std::string &name : SnapshotNames())
    {
      GameSpace *space = m_factory.LoadSnapshot(name);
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
    if (!IsContentName(name))
    {
      Trace(TRACE_WARNING, "Space '%s' keeps its name: %s", space->m_name.c_str(), ContentNameRefusal(name).c_str());
      return false;
    }
    auto named = m_spacesByName.find(space->m_name);
    if (named != m_spacesByName.end() && named->second == space)
      m_spacesByName.erase(named);
    const std::string old = space->m_name;
    space->m_name = name;
    m_spacesByName[name] = space;
    // The scripts hear the space removed under its old name and added under
    // the new one; its pause and its script components go with it, so a
    // paused space does not read as running (the editor's spaces are paused
    // while it edits) and its script components still save their data.
    LuaInterface::Call(m_luaState, "gamespace.RenameGameSpace", old.c_str(), space->m_name.c_str(), space,
                       space->GetPaused());
    return true;
  }
}
