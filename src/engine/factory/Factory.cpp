#include "engine/factory/Factory.h"

#include <fstream>

#include "engine/core/Engine.h"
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
