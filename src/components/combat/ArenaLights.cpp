/*
 * Defines WarnSide, which ignores both arguments and has no effect.
 */
#include "components/combat/ArenaLights.h"

#include "types/space/GameSpace.h"

namespace Framework::ArenaLights
{
  void WarnSide(GameSpace *space, unsigned int groups)
  {
    (void)space;
    (void)groups;
  }
}
