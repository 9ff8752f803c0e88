/*
 * Changes the owner's scale at a constant rate and reverses direction each time the timer runs
 * out. Initialize derives the rate from m_amount and m_time, so later changes to those two do not
 * alter it.
 */
#include "components/combat/effects/Pulser.h"

#include "components/combat/CombatAccess.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  void Pulser::Initialize()
  {
    // A pulse time of 0 would divide by zero: such a pulser stands still.
    m_rate = m_time > 0.0f ? Vec2(m_amount.x / m_time, m_amount.y / m_time) : Vec2(0.0f, 0.0f);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&Pulser::OnLogicUpdate>());
  }

  void Pulser::Remove() { m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self); }

  void Pulser::OnLogicUpdate(float dt)
  {
    m_timer -= dt;
    // With the defaults, the first update takes the timer below zero and flips m_growing to true,
    // so the pulse begins by growing.
    if (m_timer < 0.0f)
    {
      m_growing = !m_growing;
      m_timer = m_time;
    }
    Transform *transform = Combat::TransformOf(GetOwner());
    if (!transform)
      return;
    float sign = m_growing ? 1.0f : -1.0f;
    m_scale = transform->GetScale();
    m_scale.x += sign * m_rate.x * dt;
    m_scale.y += sign * m_rate.y * dt;
    transform->SetScale(m_scale);
  }
}
