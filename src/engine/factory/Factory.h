#pragma once

#include <functional>
#include <string>

namespace Framework
{
  class GameSpace;

  // The engine's door to stored content: levels are lists of spaces, each in its own file.
  class Factory
  {
  public:
    using SpaceCallback = std::function<void(GameSpace *)>;

    Factory();
    ~Factory();
    Factory(const Factory &) = delete;
    Factory &operator=(const Factory &) = delete;

    void LoadLevel(const char *name, const SpaceCallback &callback = nullptr);
    void LoadLevelFile(const std::string &path, const SpaceCallback &callback = nullptr);
    GameSpace *LoadSpace(const char *name);
    GameSpace *LoadSpaceFile(const std::string &path);
  };

  extern Factory *g_Factory;

  extern const char *const LEVEL_FOLDER;
  extern const char *const LEVEL_EXTENSION;
  extern const char *const SPACE_FOLDER;
  extern const char *const SPACE_EXTENSION;
}
