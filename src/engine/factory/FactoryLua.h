#pragma once

namespace Framework
{
  class GameObject;
  class GameSpace;

  // The "factory" table of the scripts.
  namespace FactoryLua
  {
    // An object of the named archetype in the space; null when either is missing.
    GameObject *CreateObjectFromType(GameSpace *space, const char *archetype);
  }
}
