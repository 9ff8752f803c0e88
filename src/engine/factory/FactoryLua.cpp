/*
 * Guards a script's object request against null pointers, then hands it to the space.
 */
#include "engine/factory/FactoryLua.h"

#include "engine/factory/Factory.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace FactoryLua
  {
    GameObject *CreateObjectFromType(GameSpace *space, const char *archetype)
    {
      // No factory also means null, before the space is touched.
      if (!space || !archetype || !g_Factory)
        return nullptr;
      return space->CreateObject(archetype);
    }
  }
}
