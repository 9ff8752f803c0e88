#include "engine/factory/Factory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdint>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/debug/ContentFile.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/debug/Assert.h"
#include "components/lua/LuaComponent.h"
#include "components/transform/Transform.h"
#include "modules/serializer/Serializer.h"
#include "modules/serializer/file/File.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  Factory *g_Factory = nullptr;

  const char *const LEVEL_FOLDER = "content/data/levels/";
  const char *const LEVEL_EXTENSION = ".level";
  const char *const SPACE_FOLDER = "content/data/spaces/";
  const char *const SPACE_EXTENSION = ".space";
  const char *const ARCHETYPE_FOLDER = "content/data/archetypes/";
  const char *const ARCHETYPE_EXTENSION = ".arche";
  const char *const BACKUP_FOLDER = "backup/";
  const char *const SNAPSHOT_FOLDER = "cache/spaces/";
  const char *const SNAPSHOT_EXTENSION = ".level";
  const char *const ARCHETYPE_PREFIX = "ach_";

  namespace
  {
    const char *const s_factorySource = "engine/factory/Factory";

    // Opens a content file for `file` to read, judged by that one open. Its
    // refusal, and the "Invalid" line that follows it, are counted under
    // `repeated` while another file is read (a level naming spaces, a space
    // naming archetypes): that file can name one that cannot be read on
    // every line.
    bool OpenReadable(File &file, const std::string &path, const char *kind, const char *repeated,
                      const char *invalid, bool quietWhenMissing = false)
    {
      std::string refusal;
      std::FILE *opened = nullptr;
      const ContentFileState state = OpenContentFile(path, kind, opened, CONTENT_FILE_LIMIT, &refusal);
      if (state == ContentFileState::Readable)
      {
        file.Adopt(opened);
        if (file.Validate())
          return true;
      }
      if (state == ContentFileState::Missing && quietWhenMissing)
        return false;
      if (g_Serializer.TakeRepeated(TRACE_ERROR, repeated))
      {
        if (!refusal.empty())
          Trace(TRACE_ERROR, "%s", refusal.c_str());
        AssertPrint("file.Validate()", s_factorySource, __LINE__, "%s%s", invalid, LogText(path).c_str());
      }
      return false;
    }

    // Lines may end in "\r\n" as the files are stored, or in "\n".
    bool ReadLine(std::istream &in, std::string &line)
    {
      if (!std::getline(in, line))
        return false;
      line = Factory::SpaceNameOfLine(std::move(line));
      return true;
    }

    // A space is saved to the file named after it: one whose stored name can
    // be no file name takes the name of the file it came from, so a save
    // writes it back there (and its level keeps naming it) instead of
    // outside the content folder. Empty when neither can be a file's name:
    // such a space could never be saved.
    std::string StoredSpaceName(const std::string &path, const std::string &stored)
    {
      if (IsContentName(stored))
        return stored;
      std::string file = std::filesystem::path(path).stem().string();
      if (!IsContentName(file))
      {
        Trace(TRACE_ERROR, "The space file %s is not loaded: %s, nor is the file's own name one",
              LogText(path).c_str(), ContentNameRefusal(stored).c_str());
        return std::string();
      }
      Trace(TRACE_WARNING, "The space file %s: %s; the space is named %s", LogText(path).c_str(),
            ContentNameRefusal(stored).c_str(), LogQuote(file).c_str());
      return file;
    }

    // Ends a save written to a temporary: closes it and moves it over the real
    // file, or removes it, so a failed save leaves the old file whole.
    bool CommitWrite(File &file, const std::string &temporary, const std::string &path)
    {
      bool written = file.Finish();
      if (!written)
        Trace(TRACE_ERROR, "Writing %s failed (%s); %s is kept as it was", temporary.c_str(), std::strerror(errno),
              path.c_str());
      std::error_code error;
      if (written)
        std::filesystem::rename(temporary, path, error);
      if (written && !error)
        return true;
      std::filesystem::remove(temporary, error);
      return false;
    }

    // Writes the bytes to the path through a temporary beside it, flushed to
    // the disk before it replaces the path: a failed write leaves whatever
    // the path held before, whole.
    bool WriteWhole(const std::string &path, const std::string &bytes, const char *kind)
    {
      std::string temporary;
      std::FILE *out = CreateContentTemporary(path, kind, temporary);
      if (!out)
        return false;
      bool whole = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
      if (whole && ::fsync(::fileno(out)) != 0 && errno != EINVAL && errno != EROFS)
        whole = false;
      if (std::fclose(out) != 0)
        whole = false;
      std::error_code error;
      if (whole)
        std::filesystem::rename(temporary, path, error);
      if (whole && !error)
        return true;
      std::filesystem::remove(temporary, error);
      return false;
    }

    // Opens the temporary a save of `path` is written to, made by the one
    // function that makes temporaries.
    bool OpenTemporary(File &file, const std::string &path, const char *kind, std::string &temporary)
    {
      std::FILE *out = CreateContentTemporary(path, kind, temporary);
      if (!out)
        return false;
      file.Adopt(out);
      return true;
    }
  }

  Factory::Factory()
  {
    g_Factory = this;
    m_clock = [] {
      std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      return local;
    };
  }

  Factory::~Factory()
  {
    if (g_Factory == this)
      g_Factory = nullptr;
  }

  void Factory::AddComponentCreator(ComponentCreator *creator, const TypeInfo *type)
  {
    if (!creator || creator->m_type < 0 || creator->m_type >= s_componentTypes)
      return;
    m_creators[creator->m_type] = creator;
    m_types[creator->m_type] = type;
  }

  ComponentCreator *Factory::GetCreator(int type) const
  {
    if (type < 0 || type >= s_componentTypes)
    {
      Trace(TRACE_ERROR, "Component type %d is not in the table of %d types", type, s_componentTypes);
      return nullptr;
    }
    return m_creators[type];
  }

  const TypeInfo *Factory::GetComponentType(EComponent type) const
  {
    int index = static_cast<int>(type);
    return index >= 0 && index < s_componentTypes ? m_types[index] : nullptr;
  }

  void Factory::LoadLevel(const char *name, const SpaceCallback &callback)
  {
    const std::string path = ContentPath(ContentKind::Level, name ? name : "", "The level is not loaded");
    if (!path.empty())
      LoadLevelFile(path, callback);
  }

  bool Factory::ReadLevel(const std::string &name, std::string &text, std::string *why)
  {
    text.clear();
    // The refusal is kept, not logged: the caller says what follows.
    std::string refusal;
    const std::string path = ContentPath(ContentKind::Level, name, "The level is not loaded", &refusal);
    if (path.empty())
    {
      if (why)
        *why = ContentNameRefusal(name);
      return false;
    }
    std::vector<std::uint8_t> bytes;
    const ContentFileState state = ReadContentFile(path, "level", bytes, CONTENT_FILE_LIMIT, &refusal);
    if (state == ContentFileState::Readable)
    {
      text.assign(bytes.begin(), bytes.end());
      return true;
    }
    if (why)
    {
      if (state == ContentFileState::Missing)
        *why = "there is no level file " + LogText(path);
      else if (state == ContentFileState::NotAFile)
        *why = LogText(path) + " is a folder or another non-file, not a level file";
      else
        *why = refusal;
    }
    return false;
  }

  void Factory::LoadLevelFile(const std::string &path, const SpaceCallback &callback)
  {
    std::string refusal;
    std::vector<std::uint8_t> bytes;
    const ContentFileState state = ReadContentFile(path, "level", bytes, CONTENT_FILE_LIMIT, &refusal);
    if (state == ContentFileState::NotAFile)
    {
      // A folder of the level's name opens but reads nothing; a pipe would
      // wait for a writer.
      AssertPrint("file.Validate()", s_factorySource, __LINE__,
                  "Invalid level: %s is a folder or another non-file, not a file", LogText(path).c_str());
      return;
    }
    if (state != ContentFileState::Readable)
    {
      if (!refusal.empty())
        Trace(TRACE_ERROR, "%s", refusal.c_str());
      AssertPrint("file.Validate()", s_factorySource, __LINE__, "Invalid level: %s", LogText(path).c_str());
      return;
    }
    LoadLevelText(path, std::string(bytes.begin(), bytes.end()), callback);
  }

  void Factory::LoadLevelText(const std::string &path, const std::string &text, const SpaceCallback &callback)
  {
    // A level is a short list of space names; the file's size bounds the
    // longest line, and the handle table's size bounds how many are read.
    std::istringstream in(text);
    const std::string shown = LogText(path);
    Serializer::ReadingFile reading(path, "level");
    std::string line;
    int names = 0;
    bool named = false;
    while (ReadLine(in, line))
    {
      if (g_Engine && g_Engine->QuitSeenWhileLoading())
        return;
      if (line.empty())
        continue;
      // A line names a space file: never one outside the spaces folder.
      std::string refusal;
      const std::string spacePath = ContentPath(ContentKind::Space, line, "a line is skipped", &refusal);
      if (spacePath.empty())
      {
        g_Serializer.Repeated(TRACE_ERROR, "lines that name no space file", "%s", refusal.c_str());
        continue;
      }
      if (++names > s_levelSpaceLimit)
      {
        Trace(TRACE_ERROR, "Level %s names more than %d spaces; the rest are not loaded", shown.c_str(),
              s_levelSpaceLimit);
        return;
      }
      named = true;
      GameSpace *space = LoadSpaceFile(spacePath);
      if (callback)
        callback(space);
    }
    // A level that names no space loads nothing and the screen stays empty.
    if (!named)
      AssertPrint("spaces > 0", s_factorySource, __LINE__, "Level %s names no spaces; nothing is loaded", shown.c_str());
  }

  GameSpace *Factory::LoadSpace(const char *name)
  {
    const std::string path = ContentPath(ContentKind::Space, name ? name : "", "The space is not loaded");
    return path.empty() ? nullptr : LoadSpaceFile(path);
  }

  GameSpace *Factory::LoadSpaceFile(const std::string &path)
  {
    return LoadSpaceFileAs(path, nullptr);
  }

  GameSpace *Factory::LoadSpaceAs(const char *name, const std::string &spaceName)
  {
    const std::string path = ContentPath(ContentKind::Space, name ? name : "", "The space is not loaded");
    return path.empty() ? nullptr : LoadSpaceFileAs(path, &spaceName);
  }

  std::string Factory::SpaceNameOfLine(std::string line)
  {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    return line;
  }

  GameSpace *Factory::LoadSnapshot(const std::string &name)
  {
    const std::string path = ContentPath(ContentKind::Snapshot, name, "The snapshot is not restored");
    if (path.empty())
      return nullptr;
    GameSpace *space = LoadSpaceFileAs(path, nullptr, true);
    if (!space)
      Trace(TRACE_ERROR, "The snapshot %s gave no space; its space is not restored", LogText(path).c_str());
    return space;
  }

  GameSpace *Factory::LoadSpaceFileAs(const std::string &path, const std::string *spaceName, bool freeName)
  {
    File file;
    if (!OpenReadable(file, path, "space", "space files that cannot be read", "Invalid level: "))
      return nullptr;
    std::string name = SpaceNameOfLine(file.GetLine('\n'));
    if (spaceName)
      name = *spaceName;
    else
      name = StoredSpaceName(path, name);
    if (!g_Engine || name.empty())
      return nullptr;
    if (g_Engine->GetSpace(name.c_str()))
    {
      if (!freeName)
        return nullptr;
      std::string free = g_Engine->FreeSpaceName(name);
      Trace(TRACE_WARNING, "%s holds the space '%s', a name another space has; it is loaded as '%s'",
            LogText(path).c_str(), name.c_str(), free.c_str());
      name = free;
    }
    GameSpace *space = g_Engine->CreateSpace(name.c_str());
    if (space)
    {
      Serializer::ReadingFile reading(path, "space");
      g_Serializer.m_depth = 0;
      GET_TYPE(GameSpace)->Deserialize(&file, Variable(GET_TYPE(GameSpace), space));
      g_Serializer.m_depth = 0;
    }
    return space;
  }

  std::string Factory::LevelPath(const std::string &path)
  {
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.substr(dot) != LEVEL_EXTENSION)
      return path + LEVEL_EXTENSION;
    return path;
  }

  namespace
  {
    // The folder as the file system finds it, links and "." and ".." taken
    // out, so two spellings of one folder compare equal.
    std::filesystem::path FolderAsFound(const std::string &folder)
    {
      std::error_code error;
      std::filesystem::path found = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
      return error ? std::filesystem::path() : found;
    }

    // The name a level saved at the path is loaded by, and the folder
    // written in front of it ("." for none).
    void SplitLevelPath(const std::string &path, std::string &folder, std::string &name)
    {
      const std::string file = Factory::LevelPath(path);
      const std::size_t slash = file.rfind('/');
      const std::string leaf = slash == std::string::npos ? file : file.substr(slash + 1);
      name = leaf.substr(0, leaf.size() - std::strlen(LEVEL_EXTENSION));
      folder = slash == std::string::npos ? std::string(".") : file.substr(0, slash + 1);
    }
  }

  std::string Factory::LevelSaveRefusal(const std::string &path)
  {
    std::string folder, name;
    SplitLevelPath(path, folder, name);
    std::string refusal = ContentNameRefusal(name);
    if (!refusal.empty())
      return refusal;
    // Levels are found by name only in their folder: one written anywhere
    // else would be listed by no Load Level and opened by no -level.
    const std::filesystem::path levels = FolderAsFound(LEVEL_FOLDER);
    if (levels.empty() || FolderAsFound(folder) != levels)
      return "the folder \"" + folder + "\" is not " + LEVEL_FOLDER +
             ", the one folder where a level is found again by its name";
    return "";
  }

  bool Factory::SaveLevel(const std::string &given)
  {
    // A level saved under a name no level may take would be written, then
    // refused by every load of it by name.
    const std::string refusal = LevelSaveRefusal(given);
    if (!refusal.empty())
    {
      Trace(TRACE_ERROR, "The level is not saved: %s", refusal.c_str());
      return false;
    }
    // Written under the name the level is loaded by, however its folder was spelled.
    std::string folder, name;
    SplitLevelPath(given, folder, name);
    std::string path = ContentPath(ContentKind::Level, name, "The level is not saved");
    if (path.empty())
      return false;
    std::string temporary;
    File file;
    if (!OpenTemporary(file, path, "level", temporary))
    {
      AssertPrint("file.Validate()", s_factorySource, __LINE__, "Failed to save a level? %s", path.c_str());
      return false;
    }
    bool saved = true;
    if (g_Engine)
    {
      for (GameSpace *space : g_Engine->GetSpaces())
      {
        // A space that cannot be written has no file for the level to name.
        const std::string name = space->GetName();
        if (ContentPath(ContentKind::Space, name, "The space is not saved nor listed in the level").empty())
        {
          saved = false;
          continue;
        }
        file.Write("%s\n", name.c_str());
        saved = SaveSpace(space, name) && saved;
      }
    }
    if (!CommitWrite(file, temporary, path))
    {
      AssertPrint("file.Validate()", s_factorySource, __LINE__, "Failed to save a level? %s", path.c_str());
      return false;
    }
    return saved;
  }

  bool Factory::WriteSpaceFile(GameSpace *space, const std::string &path, bool fullObjects, bool backUp)
  {
    if (!space)
      return false;
    // The file is only replaced once its present form is safe in a backup.
    std::string backup;
    if (backUp && !BackUp(path, backup))
    {
      Trace(TRACE_ERROR, "Saving %s failed: it could not be backed up; the previous file is kept", path.c_str());
      return false;
    }
    std::string temporary;
    File file;
    if (!OpenTemporary(file, path, "space", temporary))
    {
      AssertPrint("file.Validate()", s_factorySource, __LINE__, "Invalid file! %s", path.c_str());
      return false;
    }
    SaveOptions options{fullObjects};
    void *context = g_Serializer.m_context;
    g_Serializer.m_context = &options;
    GET_TYPE(GameSpace)->Serialize(&file, Variable(GET_TYPE(GameSpace), space));
    g_Serializer.m_context = context;
    if (!CommitWrite(file, temporary, path))
    {
      Trace(TRACE_ERROR, "Saving %s failed; the previous file is kept", path.c_str());
      return false;
    }
    return true;
  }

  bool Factory::SaveSpace(GameSpace *space, const std::string &name, bool fullObjects, bool backUp)
  {
    const std::string path = ContentPath(ContentKind::Space, name, "The space is not saved");
    return !path.empty() && WriteSpaceFile(space, path, fullObjects, backUp);
  }

  bool Factory::SaveSpaceFile(GameSpace *space, const std::string &path)
  {
    if (!space || ContentPath(ContentKind::Space, space->GetName(), "The space is not saved").empty())
      return false;
    return WriteSpaceFile(space, path, true);
  }

  bool Factory::SaveSnapshot(GameSpace *space)
  {
    // The snapshot is read back under the name it stores.
    if (!space)
      return false;
    const std::string path = ContentPath(ContentKind::Snapshot, space->GetName(), "The snapshot is not written");
    if (path.empty())
      return false;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
      std::filesystem::create_directories(folder, error);
    return WriteSpaceFile(space, path, true);
  }

  std::string Factory::BackupPath(const std::string &path) const
  {
    return BackupPathOf(path, m_clock ? m_clock() : std::tm{});
  }

  std::string Factory::Backup(const std::string &path)
  {
    std::string backup;
    BackUp(path, backup);
    return backup;
  }

  bool Factory::BackUp(const std::string &path, std::string &backup)
  {
    backup.clear();
    // Read through one open, whatever its size: a save must not lose a file
    // for being large. Nothing there is nothing to back up.
    std::vector<std::uint8_t> bytes;
    std::string refusal;
    const ContentFileState state = ReadContentFile(path, "backed-up", bytes, UINTMAX_MAX, &refusal);
    if (state == ContentFileState::Missing)
      return true;
    const std::string copy = BackupPath(path);
    if (state != ContentFileState::Readable)
    {
      Trace(TRACE_ERROR, "Could not read %s to back it up; %s is kept (%s)", LogText(path).c_str(),
            LogText(copy).c_str(), refusal.c_str());
      return false;
    }
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(copy).parent_path();
    if (!folder.empty())
      std::filesystem::create_directories(folder, error);
    // A backup of the same second is only replaced by a whole new one.
    if (!WriteWhole(copy, std::string(bytes.begin(), bytes.end()), "backup"))
    {
      Trace(TRACE_ERROR, "Could not back up %s to %s (%s)", LogText(path).c_str(), LogText(copy).c_str(),
            std::strerror(errno));
      return false;
    }
    backup = copy;
    return true;
  }

  const Archetype &Factory::GetArchetype(const std::string &name) const
  {
    auto found = m_archetypes.find(name);
    return found == m_archetypes.end() ? Archetype::s_null : found->second;
  }

  Archetype &Factory::CacheArchetype(const std::string &name) { return m_archetypes[name]; }

  GameObject *Factory::LoadObjectFromArchetype(GameSpace *space, const std::string &name)
  {
    auto found = m_archetypes.find(name);
    if (found != m_archetypes.end())
      return found->second.CreateObject(space);
    // A missing archetype file gives no object, silently, as it always has;
    // a name that can be no file's is logged under the count of the file
    // that names it, or outside a file read (a script asking, in a loop or
    // every frame) under the engine's.
    std::string refusal;
    const std::string path = ContentPath(ContentKind::Archetype, name, "No object is made", &refusal);
    if (path.empty())
    {
      g_Serializer.Repeated(TRACE_ERROR, "archetype names that can be no file's", "%s", refusal.c_str());
      return nullptr;
    }
    return LoadObjectFromArchetypeFile(space, path, true);
  }

  GameObject *Factory::LoadObjectFromArchetypeFile(GameSpace *space, const std::string &path, bool quietWhenMissing)
  {
    if (!space)
      return nullptr;
    std::size_t slash = path.find_last_of("/\\");
    std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    std::string name = path.substr(begin, dot == std::string::npos || dot < begin ? std::string::npos : dot - begin);
    File file;
    if (!OpenReadable(file, path, "archetype", "archetype files that cannot be read", "Invalid file! ",
                      quietWhenMissing))
      return nullptr;
    GameObject *object = space->CreateEmptyObject();
    if (!object)
      return nullptr;
    Handle self = object->m_self;
    {
      Serializer::ReadingFile reading(path, "archetype");
      g_Serializer.m_depth = 0;
      GET_TYPE(GameObject)->Deserialize(&file, Variable(GET_TYPE(GameObject), object));
      std::string rest;
      if (file.ReadToken(rest))
        g_Serializer.Malformed("%s follows the object's block", LogQuote(rest, 40).c_str());
    }
    object = space->GetObject(self);
    if (!object)
      return nullptr;
    if (auto *transform = object->GetComponent<Transform>(EComponent::Transform))
      transform->SetTranslation(Vec3{0.0f, 0.0f, 0.0f});
    object->m_archetype = name;
    if (m_archetypes.find(name) == m_archetypes.end())
      m_archetypes[name].UpdateFromObject(*object);
    // Caching asks the scripts for their state, which may move the object.
    return space->GetObject(self);
  }

  bool Factory::SaveArchetype(GameObject &object, const std::string &name)
  {
    if (object.m_archetype.empty())
      object.m_archetype = name;
    Archetype &archetype = m_archetypes[object.m_archetype];
    archetype.UpdateFromObject(object);
    return WriteArchetypeFile(archetype);
  }

  bool Factory::WriteArchetypeFile(Archetype &archetype)
  {
    const std::string path = ContentPath(ContentKind::Archetype, archetype.m_archetype, "The archetype is not saved");
    if (path.empty())
      return false;
    std::string temporary;
    File file;
    if (!OpenTemporary(file, path, "archetype", temporary))
    {
      AssertPrint("file.Validate()", s_factorySource, __LINE__, "Invalid file! %s", path.c_str());
      return false;
    }
    GET_TYPE(Archetype)->Serialize(&file, Variable(GET_TYPE(Archetype), &archetype));
    if (!CommitWrite(file, temporary, path))
    {
      AssertPrint("file.Validate()", s_factorySource, __LINE__, "Invalid file! %s", path.c_str());
      return false;
    }
    return true;
  }

  void Factory::UpdateObjectsFromArchetype(GameSpace *space, const std::string &name)
  {
    auto found = m_archetypes.find(name);
    if (!space || found == m_archetypes.end())
      return;
    // Applying initializes the objects, and their scripts may make objects:
    // the ones to update are taken by handle first.
    const Archetype &archetype = found->second;
    std::vector<Handle> targets;
    ObjectPool &pool = space->GetObjectPool();
    for (std::uint32_t i = 0; i < pool.Count(); ++i)
    {
      GameObject *object = pool.GetAs<GameObject>(i);
      if (object->m_archetype == archetype.m_archetype)
        targets.push_back(object->m_self);
    }
    for (Handle handle : targets)
      if (GameObject *object = space->GetObject(handle))
        archetype.ApplyToObject(*object);
  }

  GameComponent *Factory::ReadComponent(File *file, GameSpace *space, int level, bool *ended, const GameObject *into)
  {
    if (ended)
      *ended = false;
    std::string name;
    if (!g_Serializer.ReadTypeName(file, level, name))
    {
      if (ended)
        *ended = true;
      return nullptr;
    }
    if (!ComponentEnum().HasLiteral(name))
    {
      g_Serializer.Repeated(TRACE_WARNING, "blocks of no component type",
                            "Unknown component type %s; its block is skipped", LogQuote(name).c_str());
      g_Serializer.Malformed("%s is no component type", LogQuote(name, 40).c_str());
      g_Serializer.SkipBlock(file);
      return nullptr;
    }
    int slot = ComponentEnum().GetValue(name);
    // Another one would take the slot and leave the first in the pool,
    // holding a handle, owned by nothing.
    if (into && slot != LUA_COMPONENT_TYPE && into->HasComponentOfType(slot))
    {
      g_Serializer.Repeated(TRACE_WARNING, "second components of one type",
                            "object %s already has a %s; the second block is skipped", LogQuote(into->m_name).c_str(),
                            name.c_str());
      g_Serializer.SkipBlock(file);
      return nullptr;
    }
    const TypeInfo *type = GetComponentType(static_cast<EComponent>(slot));
    GameComponent *component = type && space ? space->CreateComponent(static_cast<EComponent>(slot)) : nullptr;
    if (!component)
    {
      g_Serializer.Repeated(TRACE_WARNING, "components that cannot be made",
                            "Component %s cannot be made here; its block is skipped", LogQuote(name).c_str());
      g_Serializer.SkipBlock(file);
      return nullptr;
    }
    if (type->GetDeserializeHook())
      type->Deserialize(file, Variable(type, component));
    else
      g_Serializer.ReadMembers(file, type, component);
    // A script component is known by its script's name only once its block
    // is read; a second one of a script the object already runs would take
    // a handle for the same script again, block after block.
    const auto *lua = slot == LUA_COMPONENT_TYPE ? dynamic_cast<const LuaComponent *>(component) : nullptr;
    if (into && lua)
    {
      const std::string &script = lua->m_name;
      if (into->GetLuaComponentIndex(script) >= 0)
      {
        g_Serializer.Repeated(TRACE_WARNING, "second components of one type",
                              "object %s already has a LuaComponent %s; the second block is skipped",
                              LogQuote(into->m_name).c_str(), LogQuote(script).c_str());
        space->DestroyComponent(component);
        return nullptr;
      }
    }
    return component;
  }

  Variable Factory::ResolveMemberPath(GameObject &object, const std::string &path)
  {
    std::size_t colon = path.find(':');
    std::string head = path.substr(0, colon);
    if (colon == std::string::npos || !ComponentEnum().HasLiteral(head))
      return Variable();
    int slot = ComponentEnum().GetValue(head);
    if (slot < 0 || slot >= LUA_COMPONENT_TYPE || object.m_components[slot] == Handle::null)
      return Variable();
    const TypeInfo *type = GetComponentType(static_cast<EComponent>(slot));
    char *data = reinterpret_cast<char *>(object.GetComponentOfType(slot));
    while (colon != std::string::npos && type && data)
    {
      std::size_t next = path.find(':', colon + 1);
      std::string part = path.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
      const Member *member = type->GetMember(part.c_str());
      if (!member)
        return Variable();
      data += member->m_offset;
      type = member->m_type;
      colon = next;
    }
    return type && data ? Variable(type, data) : Variable();
  }
}
