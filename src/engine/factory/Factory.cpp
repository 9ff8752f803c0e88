#include "engine/factory/Factory.h"

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/debug/TraceLog.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/debug/Assert.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  Factory *g_Factory = nullptr;

  const char *const LEVEL_FOLDER = "content/data/levels/";
  const char *const LEVEL_EXTENSION = ".level";
  const char *const SPACE_FOLDER = "content/data/spaces/";
  const char *const SPACE_EXTENSION = ".space";

  namespace
  {
    const char *const s_source = "engine/factory/Factory";

    // Lines may end in "\r\n" as the files are stored, or in "\n".
    bool ReadLine(std::ifstream &in, std::string &line)
    {
      if (!std::getline(in, line))
        return false;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
      return true;
    }
  }

  Factory::Factory() { g_Factory = this; }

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
    LoadLevelFile(std::string(LEVEL_FOLDER) + (name ? name : "") + LEVEL_EXTENSION, callback);
  }

  void Factory::LoadLevelFile(const std::string &path, const SpaceCallback &callback)
  {
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
      AssertPrint("file.Validate()", s_source, __LINE__, "Invalid level: %s", path.c_str());
      return;
    }
    std::string line;
    while (ReadLine(in, line))
    {
      if (line.empty())
        continue;
      GameSpace *space = LoadSpaceFile(std::string(SPACE_FOLDER) + line + SPACE_EXTENSION);
      if (callback)
        callback(space);
    }
  }

  GameSpace *Factory::LoadSpace(const char *name)
  {
    return LoadSpaceFile(std::string(SPACE_FOLDER) + (name ? name : "") + SPACE_EXTENSION);
  }

  GameSpace *Factory::LoadSpaceFile(const std::string &path)
  {
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
      AssertPrint("file.Validate()", s_source, __LINE__, "Invalid level: %s", path.c_str());
      return nullptr;
    }
    std::string name;
    ReadLine(in, name);
    if (!g_Engine || g_Engine->GetSpace(name.c_str()))
      return nullptr;
    return g_Engine->CreateSpace(name.c_str());
  }
}
