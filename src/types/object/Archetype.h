#pragma once

#include <string>
#include <vector>

#include "modules/meta/Enums.h"
#include "modules/meta/Variable.h"

namespace Framework
{
  class File;
  class GameComponent;
  class GameObject;
  class GameSpace;

  // An object template: names and a free-standing copy of each component of
  // a model object.
  class Archetype
  {
  public:
    static constexpr int s_slots = static_cast<int>(EComponent::countComponents);

    Archetype() = default;
    Archetype(const Archetype &other);
    ~Archetype();
    Archetype &operator=(const Archetype &other);

    void UpdateFromObject(GameObject &object);
    GameObject *CreateObject(GameSpace *space) const;
    void ApplyToObject(GameObject &object) const;
    // The override lines of an "ach_" entry: members the object changed.
    void WriteDifferences(GameObject &object, File *file) const;
    void Clear();

    std::string m_name;
    std::string m_archetype;
    GameComponent *m_components[s_slots] = {};
    std::vector<GameComponent *> m_luaComponents;

    // What a lookup of an uncached name gives.
    static const Archetype s_null;
  };

  void SerializeArchetype(File *file, Archetype &archetype);
  // Reads one object block into the archetype through a scratch space.
  bool DeserializeArchetype(File *file, Archetype &archetype);
  // The two above as the Archetype type's text hooks.
  void SerializeArchetypeText(File *file, Variable variable);
  void DeserializeArchetypeText(File *file, Variable variable);
}
