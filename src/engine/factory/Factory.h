#pragma once

#include <functional>
#include <string>

#include "modules/meta/Enums.h"

namespace Framework
{
  class ComponentCreator;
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

    // A later registration of a type replaces the earlier one.
    void AddComponentCreator(ComponentCreator *creator, const TypeInfo *type);
    // Null, with a log line, for a type outside the table or without a creator.
    ComponentCreator *GetCreator(int type) const;
    const TypeInfo *GetComponentType(EComponent type) const;

    void LoadLevel(const char *name, const SpaceCallback &callback = nullptr);
    void LoadLevelFile(const std::string &path, const SpaceCallback &callback = nullptr);
    GameSpace *LoadSpace(const char *name);
    GameSpace *LoadSpaceFile(const std::string &path);

    ComponentCreator *m_creators[s_componentTypes] = {};
    const TypeInfo *m_types[s_componentTypes] = {};
  };

  extern Factory *g_Factory;

  extern const char *const LEVEL_FOLDER;
  extern const char *const LEVEL_EXTENSION;
  extern const char *const SPACE_FOLDER;
  extern const char *const SPACE_EXTENSION;
}
