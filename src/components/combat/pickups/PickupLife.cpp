/*
 * Runs one frame of a pickup's life for the component that holds it: ageing, blinking, dropping
 * and leaving the arena. Both paths that destroy the object return false at once, so that the
 * caller can stop using it.
 */
#include "components/combat/pickups/PickupLife.h"

#include "components/combat/CombatAccess.h"
#include "components/combat/effects/EffectVisuals.h"

namespace Framework
{
  bool PickupLife::Update(GameComponent *pickup, EComponent spriteType, float dt, float speed, float lower,
                          bool &landed)
  {
    landed = false;
    GameObject *owner = pickup->GetOwner();
    if (!owner)
      return false;
    m_lifetime -= dt;
    if (m_lifetime <= 2.0f)
    {
      if (m_blinkTime > 0.0f)
      {
        float alpha = 1.0f;
        if (EffectVisuals::GetAlpha(owner, spriteType, alpha))
        {
          alpha += (m_blinkRising ? speed : -speed) * dt;
          if (alpha <= lower)
            m_blinkRising = true;
          else if (alpha >= 1.0f)
            m_blinkRising = false;
          EffectVisuals::SetAlpha(owner, spriteType, alpha);
        }
        m_blinkTime -= dt;
      }
      else
      {
        EffectVisuals::SetAlpha(owner, spriteType, 1.0f);
        m_blinkTime = 2.0f;
      }
    }
    if (m_lifetime <= 0.0f)
    {
      owner->Destroy();
      return false;
    }
    Transform *transform = Combat::TransformOf(owner);
    if (!transform)
      return true;
    Vec3 position = transform->GetTranslation();
    if (position.z > 0.0f)
    {
      // The drop is two units per frame: from z = 5 it goes to 3, 1 and -1, and the landing is
      // reported on the frame after that.
      position.z -= 2.0f;
      transform->SetTranslation(position);
    }
    else
    {
      landed = true;
    }
    // A pickup on the floor outside the bounds gives false with landed already set, so the result
    // has to be checked first.
    if (Combat::Outside(position, 1000.0f, 700.0f))
    {
      owner->Destroy();
      return false;
    }
    return true;
  }
}
