#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/debug/RepeatReport.h"
#include "engine/factory/ContentPath.h"
#include "modules/meta/Enums.h"
#include "modules/meta/Variable.h"
#include "types/object/Archetype.h"

namespace Framework
{
  class ComponentCreator;
  class File;
  class GameComponent;
  class GameObject;
  class GameSpace;
  class TypeInfo;

  // The engine's door to stored content: levels are lists of spaces, each in its own file.
  class Factory
  {
  public:
    using SpaceCallback = std::function<void(GameSpace *)>;

    Factory();
    ~Factory();
    Factory(const Factory &) = delete;
    Factory &operator=(const Factory &) = delete;

    static constexpr int s_componentTypes = static_cast<int>(EComponent::countComponents);
    // A level names at most as many spaces as a handle table has entries.
    static constexpr int s_levelSpaceLimit = 16384;

    // A later registration of a type replaces the earlier one.
    void AddComponentCreator(ComponentCreator *creator, const TypeInfo *type);
    // Null, with a log line, for a type outside the table or without a creator.
    ComponentCreator *GetCreator(int type) const;
    const TypeInfo *GetComponentType(EComponent type) const;

    void LoadLevel(const char *name, const SpaceCallback &callback = nullptr);
    // The level file of that name read whole, through one open: false when
    // there is none the loader can read. Asks quietly, so the caller's one
    // line says what follows, with `why` (when given) saying what kept the
    // level from being read; what was read is what LoadLevelText loads.
    static bool ReadLevel(const std::string &name, std::string &text, std::string *why = nullptr);
    void LoadLevelFile(const std::string &path, const SpaceCallback &callback = nullptr);
    // Loads the spaces a level's text names; `path` names it in the log.
    void LoadLevelText(const std::string &path, const std::string &text, const SpaceCallback &callback = nullptr);
    GameSpace *LoadSpace(const char *name);
    GameSpace *LoadSpaceFile(const std::string &path);
    // The space file read into a new space of the given name instead of the
    // one the file stores.
    GameSpace *LoadSpaceAs(const char *name, const std::string &spaceName);
    // A play-in-editor snapshot read back. One whose space name another space
    // holds comes back under a free name; each such case, and a snapshot
    // that gives no space, is logged.
    GameSpace *LoadSnapshot(const std::string &name);
    // The space name a line of a space or level file gives: blanks, tabs and
    // carriage returns at its end do not count.
    static std::string SpaceNameOfLine(std::string line);

    // ".level" is appended unless the path already ends in it.
    static std::string LevelPath(const std::string &path);
    // A level is loaded again by its name (its file's name without ".level")
    // from the levels folder, so a level saved at `path` must have a name a
    // level may take and lie in that folder: why it has not or does not
    // (ContentNameRefusal, or the folder it names), or empty. The editor's
    // save dialog asks it before it lets the path go; SaveLevel refuses such
    // a path.
    static std::string LevelSaveRefusal(const std::string &path);
    // Saves every space and lists it in the level; nothing, for a path whose
    // level could not be loaded by its name. A space whose name is no
    // safe file name is not saved nor listed (logged, and false comes back);
    // one whose save fails is still listed, as its previous file is kept.
    bool SaveLevel(const std::string &path);
    // Every writer of a space refuses a name that cannot be its file name.
    // Without `backUp` the file it replaces is not backed up (a scratch file).
    bool SaveSpace(GameSpace *space, const std::string &name, bool fullObjects = true, bool backUp = true);
    // Writes the space to the snapshot named after it.
    bool SaveSnapshot(GameSpace *space);
    // Writes the space to a file the caller chose, as LoadSpaceFile reads
    // one; its name must still be one a save can write under.
    bool SaveSpaceFile(GameSpace *space, const std::string &path);
    // Copies the file about to be replaced under "backup/"; the path of the
    // copy, or empty (nothing to copy, or the copy failed, which is logged).
    std::string Backup(const std::string &path);
    std::string BackupPath(const std::string &path) const;

    const Archetype &GetArchetype(const std::string &name) const;
    // The cached archetype of that name, created empty when missing.
    Archetype &CacheArchetype(const std::string &name);
    GameObject *LoadObjectFromArchetype(GameSpace *space, const std::string &name);
    // With `quietWhenMissing`, a file that is not there gives null without a line.
    GameObject *LoadObjectFromArchetypeFile(GameSpace *space, const std::string &path, bool quietWhenMissing = false);
    bool SaveArchetype(GameObject &object, const std::string &name);
    bool WriteArchetypeFile(Archetype &archetype);
    void UpdateObjectsFromArchetype(GameSpace *space, const std::string &name);

    // Reads one component block inside an object whose block opened at
    // `level`; `ended` is set when the object's closing brace (or the end
    // of the file) was reached. Null for an unknown type, and for a second
    // block of a type `into` already has (a slot holds one component), or
    // of a script component whose script it already runs: the block is
    // skipped and nothing is kept.
    GameComponent *ReadComponent(File *file, GameSpace *space, int level = 0, bool *ended = nullptr,
                                 const GameObject *into = nullptr);
    // "Component:member:member..." on the object; invalid when it names nothing.
    Variable ResolveMemberPath(GameObject &object, const std::string &path);

    // The local time used to name backups; tests replace it.
    std::function<std::tm()> m_clock;

    ComponentCreator *m_creators[s_componentTypes] = {};
    const TypeInfo *m_types[s_componentTypes] = {};
    std::unordered_map<std::string, Archetype> m_archetypes;

  private:
    // With `freeName`, a space name that is taken is replaced by a free one.
    GameSpace *LoadSpaceFileAs(const std::string &path, const std::string *spaceName, bool freeName = false);

    // Writes the space through a temporary that replaces the path when complete.
    bool WriteSpaceFile(GameSpace *space, const std::string &path, bool fullObjects, bool backUp = true);
    // Backs up the file at the path when there is one, through one open;
    // false when there is one that could not be backed up.
    bool BackUp(const std::string &path, std::string &backup);
  };

  extern Factory *g_Factory;

  extern const char *const LEVEL_FOLDER;
  extern const char *const LEVEL_EXTENSION;
  extern const char *const SPACE_FOLDER;
  extern const char *const SPACE_EXTENSION;
  extern const char *const ARCHETYPE_FOLDER;
  extern const char *const ARCHETYPE_EXTENSION;
  extern const char *const BACKUP_FOLDER;
  extern const char *const SNAPSHOT_FOLDER;
  extern const char *const SNAPSHOT_EXTENSION;
  extern const char *const ARCHETYPE_PREFIX;
}
