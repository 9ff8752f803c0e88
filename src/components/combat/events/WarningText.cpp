/*
 * Fades a sprite in and out for two seconds of update time, then destroys the object that carries
 * it. The space's logic update drives it, and the sprite's own alpha holds the state of the fade,
 * so only its direction and the time left are kept here.
 */
#include "components/combat/events/WarningText.h"

#include "components/combat/CombatAccess.h"
#include "components/combat/effects/EffectVisuals.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  void WarningText::Initialize()
  {
    if (GameObject *owner = GetOwner())
    {
      m_transform = owner->GetComponentHandle(EComponent::Transform);
      m_sprite = owner->GetComponentHandle(EComponent::Sprite);
    }
    m_blinkTime = 2.0f;
    m_rising = false;
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&WarningText::OnLogicUpdate>());
  }

  void WarningText::Remove() { m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self); }

  void WarningText::OnLogicUpdate(float dt)
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    if (m_blinkTime <= 0.0f)
    {
      owner->Destroy();
      return;
    }
    float alpha = 1.0f;
    if (EffectVisuals::GetAlpha(owner, EComponent::Sprite, alpha))
    {
      // At a dt of 0.02 the alpha moves by 0.2 a frame, so one full fade takes about 0.1 s.
      alpha += (m_rising ? 10.0f : -10.0f) * dt;
      if (alpha <= 0.0f)
        m_rising = true;
      else if (alpha >= 1.0f)
        m_rising = false;
      EffectVisuals::SetAlpha(owner, EComponent::Sprite, alpha);
    }
    m_blinkTime -= dt;
  }
}
