/*
 * Slides a sprite's texture window along on each logic update unless paused. Both hooks are
 * connected to the space under m_self, and Remove disconnects the same two. Since m_paused starts
 * true, nothing moves until the first toggle.
 */
#include "components/combat/effects/BackgroundPan.h"

#include "components/combat/effects/EffectVisuals.h"
#include "modules/functionbinding/Function.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  void BackgroundPan::Initialize()
  {
    if (GameObject *owner = GetOwner())
      m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&BackgroundPan::OnLogicUpdate>());
    m_space->GetHooks().Connect(Events::TogglePan, m_self, BindFunction<&BackgroundPan::OnTogglePan>());
  }

  void BackgroundPan::Remove()
  {
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    m_space->GetHooks().Disconnect(Events::TogglePan, m_self);
  }

  void BackgroundPan::OnTogglePan() { m_paused = !m_paused; }

  // At the default rate of 0.01, dt has to add up to 100 before the texture moves by one full
  // width.
  void BackgroundPan::OnLogicUpdate(float dt)
  {
    // Five texture widths across the sprite.
    if (!m_paused)
      EffectVisuals::ScrollSprite(GetOwner(), rate * dt, 5.0f);
  }
}
