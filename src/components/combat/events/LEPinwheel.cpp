#include "components/combat/events/LevelEvent.h"

#include "components/combat/CombatAccess.h"
#include "components/combat/hazards/Pinwheel.h"
#include "engine/math/Random.h"
#include "engine/debug/RepeatedLines.h"

namespace Framework
{
  void LEPinwheel::Start(GameComponent *level)
  {
    Remember(level);
    GameSpace *space = Space();
    if (!space)
      return;
    GameObject *pinwheel = space->CreateObject("Pinwheel");
    if (!pinwheel)
    {
      if (TakeRepeatedLine(TRACE_WARNING, "Cannot create an object from the archetype", "Pinwheel"))
        Trace(TRACE_WARNING, "Cannot create an object from the archetype \"Pinwheel\"");
      return;
    }
    // The screen's edge in world units. The 1920-unit picture is scaled into
    // whatever window the game has, so the window's pixel width is not that
    // edge: half of 1366 starts the wheel inside the arena, half of 2560
    // beyond the bound where it is removed at once.
    float edge = Combat::WORLD_WIDTH / 2.0f;
    float x = -edge;
    if (RandomInt(0, 1) != 1)
    {
      if (auto *wheel = pinwheel->GetComponent<Pinwheel>(EComponent::Pinwheel))
        wheel->m_reversed = true;
      x = edge;
    }
    if (Transform *transform = Combat::TransformOf(pinwheel))
      transform->SetTranslation(Vec3(x, 0.0f, 1.0f));
  }

  void LEPinwheel::Update(float) {}
}
