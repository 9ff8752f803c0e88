/*
 * Builds a red warning pattern and sends it through the space's lighting event to the light groups
 * in the mask.
 */
#include "components/combat/events/ArenaLights.h"

#include "components/match/lights/BlockLights.h"
#include "engine/hooks/Events.h"
#include "types/space/GameSpace.h"

namespace Framework::ArenaLights
{
  void WarnSide(GameSpace *space, unsigned int groups)
  {
    // Without a space there are no hooks to call, so the warning is dropped.
    if (!space)
      return;
    LightingEventArgs args;
    args.duration = 2.5f;
    args.settings.color = LightColor{1.0f, 0.0f, 0.0f, 0.8f};
    args.settings.fx = BlockLights::FX_PATTERN;
    args.settings.pattern = "zzzmmzzzmmzzzzmmzzzzmmzzzmmmzzzmmmzzzmzzzzmmm";
    args.settings.value1 = 2.0f;
    space->GetHooks().Call(Events::LightingEvent, groups, args);
  }
}
