#pragma once

namespace Framework
{
  class GameSpace;

  // The arena's coloured lights as the level events use them.
  namespace ArenaLights
  {
    // Red, letter-patterned lights for 2.5 s on the light groups of the mask:
    // the warning of a kill box coming from that side.
    void WarnSide(GameSpace *space, unsigned int groups);
  }
}
