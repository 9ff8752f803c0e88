#include "components/combat/events/LevelEvent.h"

#include "components/combat/CombatAccess.h"
#include "components/combat/hazards/Pinwheel.h"
#include "engine/math/Random.h"
#include "systems/graphics/VantorGraphics.h"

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
      Trace(TRACE_WARNING, "Cannot create an object from the archetype \"Pinwheel\"");
      return;
    }
    // Half the graphics window's width; without a window (no graphics
    // system, or one not sized yet) the picture's own width stands in.
    int width = GRAPHICS ? GRAPHICS->m_windowWidth : 0;
    float edge = (width > 0 ? static_cast<float>(width) : Combat::WORLD_WIDTH) / 2.0f;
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
